#pragma once
// CapsuleCollider: a capsule of `radius` and total `height` (metres, caps included) along
// the local axis `direction` (0 = x, 1 = y, 2 = z) around `center`.
#include "platform/physics/collider.h"

namespace eng {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forDynamicBody) override;
    void drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const override;
};

}  // namespace eng
