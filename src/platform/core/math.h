#pragma once
// Maths conventions of the whole game: y up, z forward, x right (left-handed). Euler
// angles are degrees, applied z, then x, then y, and read back in [0, 360). A positive
// angle turns clockwise when one looks along the axis: +90 degrees about y turns forward
// (z) into right (x).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Colour: r, g, b, a from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    Vec4 vec() const { return {r, g, b, a}; }
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

inline Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}
/// Rotation from Euler degrees (z first, then x, then y).
Quat eulerToQuat(const Vec3& degrees);
/// Euler degrees in [0, 360) of a rotation, as eulerToQuat takes them.
Vec3 quatToEuler(const Quat& q);
/// Rotation by `degrees` about `axis` (clockwise looking along the axis).
Quat angleAxis(float degrees, const Vec3& axis);
/// The rotation that looks along `forward` with `up` as near up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
inline float inverseLerp(float a, float b, float v) {
    return a == b ? 0 : clamp01((v - a) / (b - a));
}
/// Moves `current` towards `target` by at most `maxDelta`.
inline float moveTowards(float current, float target, float maxDelta) {
    if (target - current > maxDelta) return current + maxDelta;
    if (current - target > maxDelta) return current - maxDelta;
    return target;
}

}  // namespace eng
