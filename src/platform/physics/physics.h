#pragma once
// Physics: the static entry to the running engine's physics world for components —
// gravity and scene queries. Casts test the colliders as the world holds them (moved
// bodies at their last physics step). Layer masks are bit sets of GameObject layers.
// Main thread only; every call is a no-op (false) without a current engine.
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;  ///< metres from the cast's origin (sphere casts: of the centre)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< the collider's body, or null (static)
    bool isTrigger = false;
    GameObject* gameObject() const;
};

enum class QueryTriggers {
    UseGlobal,  ///< Physics::queriesHitTriggers decides
    Ignore,
    Collide,
};

class Physics {
  public:
    static constexpr int kAllLayers = ~0;

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    /// Whether casts with QueryTriggers::UseGlobal hit triggers (true by default).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);

    /// Closest hit along a ray of `maxDistance` metres (direction need not be unit).
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e6f, int layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Closest hit between two points.
    static bool linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                         int layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every hit along the ray, nearest first.
    static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = 1e6f, int layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// A sphere of `radius` swept from `origin`; the first collider it touches. Colliders
    /// the sphere already overlaps at the start are not reported.
    static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = 1e6f, int layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
};

}  // namespace eng
