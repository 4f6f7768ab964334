/*
 * Flies the camera object from keys and mouse while a toggle is on. toggle() serves both
 * directions: it sets the brain and the car's input opposite to flying_ and reloads the angles
 * from the current view, which onFrame then changes and writes back.
 */
#include "cameras/free_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/rig/camera_brain.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(FreeCamera, speed, lookSpeed)

void FreeCamera::toggle() {
    flying_ = !flying_;
    if (auto* brain = gameObject().getComponent<eng::CameraBrain>()) brain->setEnabled(!flying_);
    if (auto* car = engine().findFirst<CarSystem>()) car->InputAllowed = !flying_;
    const eng::Vec3 f = transform().forward();
    // A forward of +z gives yaw 0 and +x gives 90°; the negated f.y makes looking down a positive
    // pitch.
    yaw_ = glm::degrees(std::atan2(f.x, f.z));
    pitch_ = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
}

void FreeCamera::onFrame() {
    if (!engine().config().developerMode) return;
    if (eng::Input::getKeyDown(eng::Key::F2)) toggle();
    if (!flying_) return;
    auto* input = eng::Input::of(engine());
    if (!input) return;
    const float dt = engine().time().unscaledDeltaTime;
    if (input->mouseButton(1)) {
        const eng::Vec2 d = input->mouseDelta();
        yaw_ += d.x * lookSpeed;
        // Stops short of straight up and down, where the forward direction no longer defines a
        // yaw.
        pitch_ = std::clamp(pitch_ - d.y * lookSpeed, -89.0f, 89.0f);
    }
    transform().setEulerAngles({pitch_, yaw_, 0});
    eng::Vec3 move(0);
    auto key = [&](eng::Key k) { return input->key(k) ? 1.0f : 0.0f; };
    move += transform().forward() * (key(eng::Key::W) - key(eng::Key::S));
    move += transform().right() * (key(eng::Key::D) - key(eng::Key::A));
    move += eng::Vec3(0, 1, 0) * (key(eng::Key::E) - key(eng::Key::Q));
    const bool fast = input->key(eng::Key::LeftShift) || input->key(eng::Key::RightShift);
    // Held directions add up without normalising, so W with D moves about 1.41 times as fast.
    transform().setPosition(transform().position() + move * (speed * (fast ? 4.0f : 1.0f) * dt));
}

}  // namespace game
