/*
 * Collects lines in one process-wide list while enabled; turning it off keeps what is there until
 * clear().
 */
#include "platform/core/debug_draw.h"

namespace eng {
namespace {
bool g_enabled = false;
std::vector<DebugLine>& store() {
    static std::vector<DebugLine> l;
    return l;
}
}  // namespace

bool DebugDraw::enabled() {
    return g_enabled;
}
void DebugDraw::setEnabled(bool on) {
    g_enabled = on;
}
void DebugDraw::line(const Vec3& a, const Vec3& b, const Color& c) {
    if (g_enabled) store().push_back({a, b, c});
}
void DebugDraw::box(const Mat4& m, const Vec3& h, const Color& c) {
    if (!g_enabled) return;
    Vec3 p[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is (+x, -y, +z).
        const Vec3 l((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        p[i] = Vec3(m * Vec4(l, 1));
    }
    // Joined corners differ in one bit, so each edge follows one axis.
    const int e[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (auto& k : e)
        line(p[k[0]], p[k[1]], c);
}
const std::vector<DebugLine>& DebugDraw::lines() {
    return store();
}
void DebugDraw::clear() {
    store().clear();
}

}  // namespace eng
