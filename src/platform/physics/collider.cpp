/*
 * Ties a collider's enabled state to its membership in the physics world and passes on shape
 * changes. The destructor removes a collider that is still registered, so the world keeps no
 * dangling pointer.
 */
#include "platform/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/physics_world.h"

namespace eng {

REFLECT_FIELDS(Collider, isTrigger, center)

Collider::Collider() = default;

Collider::~Collider() {
    if (registered_ && world_) world_->removeCollider(*this);
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::shapeChanged() {
    // The flag is set even outside the world; only a registered collider notifies it.
    shapeDirty_ = true;
    if (world_ && registered_) world_->structureChanged();
}

void Collider::drawOutline(const Mat4& pose, const Vec3&, const Color& color) const {
    DebugDraw::box(pose, Vec3(0.05f), color);
}

}  // namespace eng
