#pragma once
// What a contact callback receives: the pair of colliders seen from the receiving side and
// the contact points of this physics step. Valid only during the callback (copy what you
// keep). World space, metres; main thread.
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0};         ///< world position, on the other collider's surface
    Vec3 normal{0, 1, 0};  ///< unit, pointing from the other collider towards this one
    float separation = 0;  ///< metres; negative while penetrating
    float impulse = 0;     ///< normal impulse of the step, N·s
};

struct Contact {
    Collider* thisCollider = nullptr;     ///< the receiving side's collider
    Collider* otherCollider = nullptr;    ///< the collider touched
    GameObject* otherObject = nullptr;    ///< the object of otherCollider
    Rigidbody* otherRigidbody = nullptr;  ///< the body otherCollider belongs to, or null (static)
    /// Deepest first; never empty in onContactBegin / onContactStay; may be empty in
    /// onContactEnd (the pair has separated).
    std::vector<ContactPoint> points;
    /// Velocity of this side minus the other's at the first point, m/s.
    Vec3 relativeVelocity{0};
    /// Sum of the normal impulses of the step, N·s.
    float impulse = 0;
};

}  // namespace eng
