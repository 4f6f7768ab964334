#pragma once
// SphereCollider: a sphere of `radius` metres around `center`; a non-uniform scale uses
// its largest axis.
#include "platform/physics/collider.h"

namespace eng {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forDynamicBody) override;
    void drawOutline(const Mat4& pose, const Vec3& scale, const Color& color) const override;
};

}  // namespace eng
