/*
 * Builds Bullet's sphere and draws its debug outline as three circles, one about each axis. Both
 * scale the radius by the largest absolute axis, so the outline matches the shape.
 */
#include "platform/physics/sphere_collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/debug_draw.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace eng {

REFLECT_DERIVED(SphereCollider, Collider, radius)

namespace {
// `r` already includes the scale, so a scaled `pose` would apply it twice.
void circle(const Mat4& pose, float r, int axis, const Color& color) {
    constexpr int kSegments = 24;
    Vec3 prev{0};
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 6.2831853f * float(i) / kSegments;
        Vec3 l(0);
        // Picks the two axes across `axis`: 2 gives x and y.
        l[(axis + 1) % 3] = std::cos(a) * r;
        l[(axis + 2) % 3] = std::sin(a) * r;
        const Vec3 p = Vec3(pose * Vec4(l, 1));
        if (i > 0) DebugDraw::line(prev, p, color);
        prev = p;
    }
}
}  // namespace

std::unique_ptr<btCollisionShape> SphereCollider::createShape(const Vec3& scale, bool) {
    const Vec3 s = glm::abs(scale);
    const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
    // Written as a negation so that NaN fails too; a zero radius or an all-zero scale also ends
    // here with no shape.
    if (!(r > 0) || !std::isfinite(r)) {
        log::warn("physics: SphereCollider on \"{}\" has radius {}; it is left out",
                  gameObject().path(), radius);
        return nullptr;
    }
    return std::make_unique<btSphereShape>(r);
}

void SphereCollider::drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const {
    const Vec3 s = glm::abs(scale);
    const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
    for (int axis = 0; axis < 3; ++axis)
        circle(pose, r, axis, color);
}

}  // namespace eng
