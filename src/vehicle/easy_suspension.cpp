/*
 * Derives the spring, damper, force point and, if asked, travel of each active wheel from the mass
 * it carries at that moment. onStart fetches the body whose centre of mass sets the force height,
 * and onFrame rewrites the wheels from a cached list.
 */
#include "vehicle/easy_suspension.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace game {

REFLECT_FIELDS(EasySuspension, naturalFrequency, dampingRatio, forceShift, setSuspensionDistance)

void EasySuspension::onStart() {
    m_Rigidbody = gameObject().getComponent<eng::Rigidbody>();
}

void EasySuspension::onFrame() {
    const float comY = m_Rigidbody ? m_Rigidbody->centerOfMass.y : 0.0f;
    const float g = glm::length(eng::Physics::gravity());
    if (wheelsShape_ != eng::SceneShape::version()) {
        wheels_ = gameObject().getComponentsInChildren<eng::WheelCollider>();
        wheelsShape_ = eng::SceneShape::version();
    }
    for (eng::WheelCollider* w : wheels_) {
        if (!w->isActiveAndEnabled()) continue;
        const float m = w->sprungMass;
        // Until the first physics step has split the body's mass over the wheels, a wheel
        // carries nothing; a spring of 0 would give an infinite suspension travel.
        if (!(m > 0)) continue;
        eng::JointSpring spring = w->suspensionSpring;
        // With m = 300, f = 10 and ζ = 0.8 the spring is 30000 and the damper 2 · 0.8 · √(30000 ·
        // 300) = 4800.
        const float k = m * naturalFrequency * naturalFrequency;
        spring.spring = k;
        spring.damper = 2 * dampingRatio * std::sqrt(k * m);
        w->suspensionSpring = spring;

        const eng::Vec3 p = transform().inverseTransformPoint(w->transform().position());
        w->forceAppPointDistance = comY - p.y + w->radius - forceShift;

        // Picks the travel at which the static sag m·g / k is the targetPosition share of it. The
        // mass cancels out: f = 10, g = 9.81 and a target of 0.5 give about 0.2 m.
        if (spring.targetPosition > 0 && setSuspensionDistance && k > 0)
            w->suspensionDistance = m * g / (spring.targetPosition * k);
    }
}

}  // namespace game
