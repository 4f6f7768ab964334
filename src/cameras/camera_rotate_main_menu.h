#pragma once
// CameraRotateMainMenu: the main menu's slowly turning background view. Before its first
// frame it turns the object's yaw by a random whole number of degrees (−180..179); every
// physics step it adds CameraMovementSpeed degrees per second of game time.
#include "platform/core/component.h"

namespace game {

class CameraRotateMainMenu final : public eng::Component {
  public:
    float CameraMovementSpeed = 3;  ///< degrees per second of game time

    void onStart() override;
    void onPhysicsStep() override;

  private:
    float SelectedRotation = 0;
};

}  // namespace game
