/*
 * Keeps a trail's points in time order and tells how wide and what colour each one is at a given
 * moment. simulate() first drops points past their life, then lays a new one if the object is
 * emitting and has moved far enough.
 */
#include "platform/render/trail_renderer.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(TrailRenderer, emitting, time, width, endWidth, color, endColor, minVertexDistance,
               alignment, material)

void TrailRenderer::clear() {
    points_.clear();
}

void TrailRenderer::onEnable() {
    if (auto* r = Renderer::of(engine())) r->add(this);
    // A trail switched on elsewhere must not draw a streak from where it was switched off.
    wasEmitting_ = false;
}

void TrailRenderer::onDisable() {
    if (auto* r = Renderer::of(engine())) r->remove(this);
}

// Age as a fraction of life: with `time` 5, a point born at 10 has t = 0.5 at 12.5. A `time` of
// zero or less gives the end width at once.
float TrailRenderer::widthAt(const TrailPoint& p, double now) const {
    const float t = time > 0 ? clamp01(float((now - p.born) / time)) : 1;
    return lerp(width, endWidth < 0 ? width : endWidth, t);
}

Color TrailRenderer::colorAt(const TrailPoint& p, double now) const {
    const float t = time > 0 ? clamp01(float((now - p.born) / time)) : 1;
    return {lerp(color.r, endColor.r, t), lerp(color.g, endColor.g, t),
            lerp(color.b, endColor.b, t), lerp(color.a, endColor.a, t)};
}

void TrailRenderer::simulate(double now) {
    // Points age out oldest first; they were laid in time order.
    size_t dead = 0;
    while (dead < points_.size() && now - points_[dead].born >= double(time))
        ++dead;
    if (dead > 0) points_.erase(points_.begin(), points_.begin() + long(dead));

    if (!emitting) {
        wasEmitting_ = false;
        return;
    }
    const Vec3 pos = transform().position();
    // A new number makes the first point skip the distance test, even beside the old ribbon's end.
    if (!wasEmitting_) ++segment_;
    wasEmitting_ = true;
    const bool sameSegment = !points_.empty() && points_.back().segment == segment_;
    if (sameSegment && glm::length(pos - points_.back().position) < minVertexDistance) return;
    points_.push_back({pos, transform().up(), now, segment_});
}

}  // namespace eng
