#pragma once
// CarNameLabel: shows the name of the chosen car (preference "Car") in the label on its
// object, every frame, so the garage's caption follows the previous / next buttons.
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace game {

class CarNameLabel final : public eng::Component {
  public:
    std::vector<std::string> Names;
    int DefaultCar = 0;  ///< the car shown while none is stored
    void onFrame() override;
};

}  // namespace game
