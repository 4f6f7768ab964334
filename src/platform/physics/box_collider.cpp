/*
 * Turns the scaled edge lengths into the half extents that both the Bullet box and the debug
 * outline take. The absolute value lets a mirrored (negative) scale give the same box.
 */
#include "platform/physics/box_collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/debug_draw.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/bullet_math.h"

namespace eng {

REFLECT_DERIVED(BoxCollider, Collider, size)

std::unique_ptr<btCollisionShape> BoxCollider::createShape(const Vec3& scale, bool) {
    const Vec3 half = glm::abs(size * scale) * 0.5f;
    // Written as a negated "greater than" so that NaN fails too; the sum catches an infinite
    // extent.
    if (!(half.x > 0 && half.y > 0 && half.z > 0) || !std::isfinite(half.x + half.y + half.z)) {
        log::warn("physics: BoxCollider on \"{}\" has an empty or invalid size; it is left out",
                  gameObject().path());
        return nullptr;
    }
    // A 0.05 m thick plate has a half extent of 0.025 and gets a margin of 0.0125.
    auto shape = std::make_unique<btBoxShape>(toBt(half));
    // Bullet keeps the margin inside a box's extents; a thin box needs a thinner margin.
    shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    return shape;
}

void BoxCollider::drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const {
    DebugDraw::box(pose, glm::abs(size * scale) * 0.5f, color);
}

}  // namespace eng
