#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/text.h"

namespace eng {

REFLECT_FIELDS(RectTransform, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)

void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += d * (Vec2(1) - pivot);
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += d * pivot;
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    // The anchors' span is known only through the last layout: size = span + sizeDelta.
    const float span = rect_.size()[axis] - sizeDelta[axis];
    sizeDelta[axis] = size - span;
}

void RectTransform::computeRect(const Rect& parent) {
    const Vec2 size = (anchorMax - anchorMin) * parent.size() + sizeDelta;
    rect_ = {-pivot * size, (Vec2(1) - pivot) * size};
}

void RectTransform::computeFrom(const Rect& parent) {
    const Vec2 ps = parent.size();
    // The pivot sits at the anchor reference point (the anchors' span interpolated by the
    // pivot) plus the anchored position; positions are relative to the parent's pivot,
    // which is the parent's local origin.
    const Vec2 ref = parent.min + (anchorMin + (anchorMax - anchorMin) * pivot) * ps;
    const Vec2 p = ref + anchoredPosition;
    computeRect(parent);
    Transform& t = transform();
    const Vec3 lp = t.localPosition();
    if (lp.x != p.x || lp.y != p.y) t.setLocalPosition({p.x, p.y, lp.z});
}

std::array<Vec2, 4> RectTransform::screenCorners() const {
    const Mat4& m = transform().localToWorld();
    auto at = [&](float x, float y) {
        const Vec4 w = m * Vec4(x, y, 0, 1);
        return Vec2(w.x, w.y);
    };
    return {at(rect_.min.x, rect_.min.y), at(rect_.min.x, rect_.max.y),
            at(rect_.max.x, rect_.max.y), at(rect_.max.x, rect_.min.y)};
}

Rect RectTransform::screenRect() const {
    const auto c = screenCorners();
    Rect r{c[0], c[0]};
    for (const Vec2& p : c) {
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

Vec2 RectTransform::screenToLocal(Vec2 px) const {
    const Mat4& m = transform().localToWorld();
    // Only the 2D part matters: an element scaled to zero on an axis has no inverse, and
    // then no point is inside it.
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return Vec2(std::numeric_limits<float>::infinity());
    const Vec2 q = px - Vec2(m[3][0], m[3][1]);
    return {(d * q.x - b * q.y) / det, (-c * q.x + a * q.y) / det};
}

bool RectTransform::containsScreenPoint(Vec2 px) const {
    return rect_.contains(screenToLocal(px));
}

void RectTransform::refreshSiblings() {
    const auto& comps = gameObject().components();
    // Components are appended and freed only at the end of a frame: the same count and the
    // same live last component mean the same set.
    if (siblings_.componentCount == comps.size() && siblings_.last &&
        siblings_.last.get() == comps.back().get())
        return;
    siblings_.componentCount = comps.size();
    siblings_.last = comps.back().get();
    siblings_.layoutElement = gameObject().getComponent<LayoutElement>();
    siblings_.text = gameObject().getComponent<Text>();
}

LayoutElement* RectTransform::layoutElement() {
    refreshSiblings();
    return static_cast<LayoutElement*>(siblings_.layoutElement.get());
}

Text* RectTransform::text() {
    refreshSiblings();
    return static_cast<Text*>(siblings_.text.get());
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().getComponent<Canvas>()) found = c;
    return found;
}

}  // namespace eng
