#pragma once
// CarsScreen: the all-cars panel and the one-car information panel. CarInfo(n) fills the
// information panel from the n-th CarData and shows it in place of the all-cars panel.
#include <memory>
#include <string>
#include <vector>

#include "menus/button_animate.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

struct CarData {
    std::string Name;
    std::string Description;
    std::string Information;
    std::shared_ptr<eng::Texture> Image;
};
REFLECT_RECORD(CarData, Name, Description, Information, Image)

class CarsScreen final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> CarInfoScreen, AllCarsScreen;
    eng::Ref<eng::Image> CarImage;
    eng::Ref<eng::Text> InformationText, DescriptionText, NameText;
    std::vector<eng::Ref<ButtonAnimate>> buttons, CarInfobuttons;
    std::vector<CarData> CarsDatas;

    void CarInfo(int CarNumber);
    void onEnable() override;
};

}  // namespace game
