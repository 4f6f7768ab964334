#pragma once
// A ribbon left behind a moving object (skid marks, light streaks). While `emitting`, a
// point is added whenever the object has moved `minVertexDistance` from the last point;
// each point lives `time` seconds of game time and narrows from `width` to `endWidth` and
// shades from `color` to `endColor` as it ages. Turning emitting off leaves the ribbon to
// age away; turning it on again starts a new ribbon (no bridge across the gap). Headless
// engines keep the same points. Main thread only.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/render/material.h"

namespace eng {

enum class TrailAlignment {
    View,     ///< the ribbon turns to face the camera (streaks)
    Surface,  ///< the ribbon lies flat across the object's up (skid marks on the road)
};

REFLECT_ENUM(TrailAlignment, View, Surface)

struct TrailPoint {
    Vec3 position;    ///< world
    Vec3 up;          ///< the object's up when the point was laid
    double born = 0;  ///< game time
    int segment = 0;  ///< points of one segment form one ribbon
};

class TrailRenderer : public Component {
  public:
    bool emitting = true;
    float time = 5;  ///< seconds a point lives
    float width = 0.3f;
    float endWidth = -1;  ///< width at the end of life; negative = `width`
    Color color{0.1f, 0.1f, 0.1f, 0.8f};
    Color endColor{0.1f, 0.1f, 0.1f, 0};
    float minVertexDistance = 0.1f;
    TrailAlignment alignment = TrailAlignment::Surface;
    std::shared_ptr<Material> material;  ///< null: unlit, alpha-blended vertex colour

    /// Removes every point.
    void clear();
    int pointCount() const { return int(points_.size()); }
    const std::vector<TrailPoint>& points() const { return points_; }
    /// Width and colour of a point by its age.
    float widthAt(const TrailPoint& p, double now) const;
    Color colorAt(const TrailPoint& p, double now) const;

    /// Ages and lays points (the renderer calls it once a frame).
    void simulate(double now);

    void onEnable() override;
    void onDisable() override;

  private:
    std::vector<TrailPoint> points_;
    bool wasEmitting_ = false;
    int segment_ = 0;
};

}  // namespace eng
