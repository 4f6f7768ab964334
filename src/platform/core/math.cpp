#include "platform/core/math.h"

#include <cmath>

namespace eng {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
float wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Quat angleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg, glm::normalize(axis));
}

Quat eulerToQuat(const Vec3& e) {
    // Applied z, then x, then y: q = qy * qx * qz.
    return angleAxis(e.y, kUp) * angleAxis(e.x, kRight) * angleAxis(e.z, kForward);
}

Vec3 quatToEuler(const Quat& q) {
    // R = Ry * Rx * Rz. With R(row, col): x = asin(-R12), y = atan2(R02, R22),
    // z = atan2(R10, R11); glm matrices are column-major, m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int row, int col) { return m[col][row]; };
    const float s = glm::clamp(-R(1, 2), -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(s) > 0.99999f) {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        x = std::asin(s);
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0;
    } else {
        x = std::asin(s);
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    }
    return {wrap360(x / kDeg), wrap360(y / kDeg), wrap360(z / kDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : kForward;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kUp, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    // Columns are where the local axes x, y, z end up.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace eng
