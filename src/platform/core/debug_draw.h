#pragma once
// Developer-overlay drawing: facilities queue world-space lines (collider outlines, wheel
// casts, forces) during a frame; the renderer draws them over the scene in --dev mode and
// clears the queue at the end of the frame. Headless runs keep the queue (tests may read
// it) and clear it the same way. Main thread only.
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct DebugLine {
    Vec3 from, to;
    Color color;
};

class DebugDraw {
  public:
    /// False unless developer mode turned it on; callers skip their work when off.
    static bool enabled();
    static void setEnabled(bool on);
    static void line(const Vec3& from, const Vec3& to, const Color& color);
    static void ray(const Vec3& from, const Vec3& dir, const Color& color) {
        line(from, from + dir, color);
    }
    static void box(const Mat4& pose, const Vec3& halfExtents, const Color& color);
    static const std::vector<DebugLine>& lines();
    static void clear();
};

}  // namespace eng
