#pragma once
// Conversions between our maths types and Bullet's (internal to the physics facility).
// Both use the same axes; only the storage differs.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/core/math.h"

namespace eng {

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 toVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const Vec3& p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}
inline Mat4 toMat(const btTransform& t) {
    Mat4 m = glm::mat4_cast(toQuat(t.getRotation()));
    m[3] = Vec4(toVec(t.getOrigin()), 1);
    return m;
}

}  // namespace eng
