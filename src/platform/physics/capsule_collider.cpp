/*
 * Builds a Bullet capsule, and its debug outline, from a radius, a total height and an axis. Both
 * paths check direction first, because scaled() uses it as an index, and then share scaled() so
 * that the drawn size matches the simulated one.
 */
#include "platform/physics/capsule_collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/debug_draw.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace eng {

REFLECT_DERIVED(CapsuleCollider, Collider, radius, height, direction)

namespace {
// Radius and cylinder half height after scaling: the radius takes the larger of the two
// cross axes, the height the capsule's own axis.
bool scaled(const CapsuleCollider& c, const Vec3& scale, float& r, float& halfHeight) {
    const Vec3 s = glm::abs(scale);
    const int ax = c.direction;
    // With radius 0.5, height 2, direction 1 and scale (1, 2, 3), r is 0.5 * 3 = 1.5, the total
    // height is 4 and the half height is 2 - 1.5 = 0.5.
    r = std::abs(c.radius) * std::max(s[(ax + 1) % 3], s[(ax + 2) % 3]);
    const float total = std::abs(c.height) * s[ax];
    // A height below two radii clamps to 0, which leaves a sphere of radius r.
    halfHeight = std::max(0.0f, total * 0.5f - r);
    return r > 0 && std::isfinite(r) && std::isfinite(halfHeight);
}
}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::createShape(const Vec3& scale, bool) {
    if (direction < 0 || direction > 2) {
        log::warn("physics: CapsuleCollider on \"{}\" has direction {} (0, 1 or 2); it is left out",
                  gameObject().path(), direction);
        return nullptr;
    }
    float r, hh;
    if (!scaled(*this, scale, r, hh)) {
        log::warn("physics: CapsuleCollider on \"{}\" has an invalid size; it is left out",
                  gameObject().path());
        return nullptr;
    }
    // Bullet's height is the distance between the cap centres, hence 2 * hh without the caps. Its
    // plain btCapsuleShape lies along y.
    if (direction == 0) return std::make_unique<btCapsuleShapeX>(r, 2 * hh);
    if (direction == 2) return std::make_unique<btCapsuleShapeZ>(r, 2 * hh);
    return std::make_unique<btCapsuleShape>(r, 2 * hh);
}

void CapsuleCollider::drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const {
    float r, hh;
    if (direction < 0 || direction > 2 || !scaled(*this, scale, r, hh)) return;
    const int ax = direction;
    Vec3 a(0), b(0);
    a[ax] = hh;
    b[ax] = -hh;
    // Four side lines: k % 2 picks the cross axis and k < 2 the sign, giving +r on both axes, then
    // -r on both.
    for (int k = 0; k < 4; ++k) {
        Vec3 off(0);
        off[(ax + 1 + k % 2) % 3] = (k < 2 ? r : -r);
        DebugDraw::line(Vec3(pose * Vec4(a + off, 1)), Vec3(pose * Vec4(b + off, 1)), color);
    }
    constexpr int kSegments = 16;
    for (const Vec3& c : {a, b}) {
        Vec3 prev{0};
        // Point 0 only sets prev; running to kSegments inclusive closes the ring with 16 lines.
        // The rings sit at the cap centres, and the round caps are not drawn.
        for (int i = 0; i <= kSegments; ++i) {
            const float t = 6.2831853f * float(i) / kSegments;
            Vec3 l = c;
            l[(ax + 1) % 3] += std::cos(t) * r;
            l[(ax + 2) % 3] += std::sin(t) * r;
            const Vec3 p = Vec3(pose * Vec4(l, 1));
            if (i > 0) DebugDraw::line(prev, p, color);
            prev = p;
        }
    }
}

}  // namespace eng
