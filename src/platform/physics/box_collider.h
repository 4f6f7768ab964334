#pragma once
// BoxCollider: a box of `size` (full edge lengths, metres) around `center`.
#include "platform/physics/collider.h"

namespace eng {

class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};

    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forDynamicBody) override;
    void drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const override;
};

}  // namespace eng
