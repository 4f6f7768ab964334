#pragma once
// Collider: the base of the collision shapes. A collider joins the nearest enabled
// Rigidbody on its object or above it (several colliders of one body form one compound);
// without one it is static. A trigger reports overlaps (onTriggerEnter / onTriggerExit)
// and pushes nothing. Sizes are metres in the object's local frame, scaled by the
// object's lossy scale; `center` is the shape's offset in that frame. Owned by its
// GameObject; it is in the physics world while it is active and enabled. Main thread.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"

class btCollisionShape;
class btCollisionObject;

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center{0};

    Collider();
    ~Collider() override;
    void onEnable() override;
    void onDisable() override;

    /// The rigid body this collider belongs to, or null when it is static. Resolved at the
    /// next physics step after the hierarchy changes.
    Rigidbody* attachedRigidbody() const { return owner_; }
    /// Call after changing a size field at run time (a new shape is built at the next step).
    void shapeChanged();

    /// Builds the Bullet shape for the given world scale; null when the data is unusable
    /// (the reason is logged once). `forDynamicBody` is true inside a moving body.
    virtual std::unique_ptr<btCollisionShape> createShape(const Vec3& scale,
                                                          bool forDynamicBody) = 0;
    /// Outline for the developer overlay.
    virtual void drawOutline(const Mat4& shapePose, const Vec3& scale, const Color& color) const;

  private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    PhysicsWorld* world_ = nullptr;
    Rigidbody* owner_ = nullptr;                 // body whose compound holds the shape
    int childIndex_ = -1;                        // index in the owner's compound
    size_t slot_ = 0;                            // index in the world's collider list
    std::unique_ptr<btCollisionShape> shape_;    // standalone objects only
    std::unique_ptr<btCollisionObject> object_;  // static or trigger collision object
    Vec3 builtScale_{0};
    bool shapeDirty_ = true;
    bool registered_ = false;
    uint32_t seenVersion_ = ~0u;
    // The contact tracker found no component that hears stays, with these objects' stamps
    // (0: not known). A component only ever stops hearing them, so that holds until a
    // component is added to either object or the collider moves to another body.
    uint64_t noStayOwnStamp_ = 0, noStayBodyStamp_ = 0;
    const GameObject* noStayBody_ = nullptr;
    int group_ = 0, mask_ = 0;
};

}  // namespace eng
