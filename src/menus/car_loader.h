#pragma once
// CarLoader: keeps only the chosen car (preference "Car", default ChoosedVehicleNumber) of
// the scene's cars. In the menu (MainMenu set) it shows the chosen car and hides the others
// every frame, so a change shows at once. In a level it runs once before the first frame:
// the chosen car stays and the virtual camera on VirtualCam follows it and looks at its
// CamLookPoint; every other car is destroyed (with no car of the stored number, all are).
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"

namespace game {

struct Vehicles {
    std::string Name;  ///< designer label
    int Number = 0;
    eng::Ref<eng::GameObject> Car;
    eng::Ref<eng::GameObject> CamLookPoint;
};
REFLECT_RECORD(Vehicles, Name, Number, Car, CamLookPoint)

class CarLoader final : public eng::Component {
  public:
    std::vector<Vehicles> vehicles;
    int ChoosedVehicleNumber = 0;
    eng::Ref<eng::GameObject> VirtualCam;
    bool MainMenu = false;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

  private:
    void choose();
};

}  // namespace game
