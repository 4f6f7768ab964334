#include "cameras/camera_controller.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(CameraController, Player, SmoothSpeed)

void CameraController::onStart() {
    Player = engine().find("Player");
    if (Player) offset = transform().position() - Player->transform().position();
}

void CameraController::onPhysicsStep() {
    eng::GameObject* p = Player.get();
    if (!p) return;
    const eng::Vec3 target = p->transform().position();
    const eng::Vec3 desired = target + offset;
    // Scaled by the step length, so the follow rate per second holds in slow motion too.
    const float t = std::clamp(SmoothSpeed * engine().time().fixedDeltaTime, 0.0f, 1.0f);
    const eng::Vec3 own = transform().position();
    transform().setPosition(own + (desired - own) * t);
    transform().lookAt(target, eng::kUp);
}

}  // namespace game
