#pragma once
// DetachablePart: a body part of the car (bumper, mirror, spoiler) that breaks off. Its
// collider is part of the car's body; every contact it begins (any body, any tag) costs
// the part the car's speed / 2.5 of its 100 hit points, and a contact at DetachSpeed or
// more that leaves it at 0 or below breaks it off. Every part falls off when the car
// fails.
//
// Breaking off: a free copy of the part falls from just above the car's origin (car
// position + (0.2, 0.7, 0.2), the car's rotation) with the car's velocity, the part itself
// is removed and "Part Detached" is logged. The copy carries a dynamic rigid body (8 kg
// when the part had none) and this component disabled. It passes through the car it left
// (it starts inside it), and it is removed after 20 s of game time; at most 16 copies lie
// about, the oldest going first. A break caused by a contact happens in the frame work
// after the physics step. Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace game {

class CarSystem;

class DetachablePart : public eng::Component {
  public:
    float DetachSpeed = 0;  ///< lowest car speed, m/s, at which a contact breaks the part

    /// Seconds of game time a broken-off copy lies about, and how many may at once.
    static constexpr float kCopyLifetime = 20;
    static constexpr int kMaxCopies = 16;

    float partHealth() const { return health; }
    /// Copies broken off so far that are still in the scene.
    static int liveCopies();

    void onFrame() override;
    void onContactBegin(const eng::Contact& contact) override;

  private:
    void breakOff();
    eng::Sequence removeLater();

    float Magnitude = 0;
    eng::Quat rotation{1, 0, 0, 0};
    eng::Vec3 position{0};
    float health = 100;
    bool breakDue_ = false;
    eng::Ref<CarSystem> car_;
};

}  // namespace game
