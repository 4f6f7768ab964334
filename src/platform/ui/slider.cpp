/*
 * Turns a pointer position into a value and shows the value by moving the anchors of the fill and
 * the handle. A press or drag goes through updateDrag, which finds the fraction along the area,
 * then setNormalizedValue and setValue, which clamp, store, move the visuals and notify.
 * setValueWithoutNotify does the same without the notification, and beforeLayout uses it to pick
 * up direct writes to the field. Hover, press and tint stay with Selectable, which the overrides
 * call.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace eng {

REFLECT_DERIVED(Slider, Selectable, fillRect, handleRect, direction, minValue, maxValue,
                wholeNumbers, value, onValueChanged)

float Slider::clampValue(float v) const {
    // minValue may be above maxValue; std::clamp needs its bounds in order, so they are sorted
    // first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Comparisons with NaN are false, so the clamp would not catch it. Infinities land on the
    // lower limit too, even positive infinity.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    value = clampValue(v);
    updateVisuals();
}

void Slider::setValue(float v) {
    const float next = clampValue(v);
    // The comparison is with the field, so a value already written there directly does not notify.
    // The visuals are still moved, because the limits or the direction may have changed.
    if (next == value) {
        updateVisuals();
        return;
    }
    value = next;
    updateVisuals();
    onValueChanged.invoke(CallArg::ofFloat(value));
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return inverseLerp(minValue, maxValue, value);
}

void Slider::setNormalizedValue(float t) {
    // With limits 10 and 20, t = 0.25 gives 12.5, which setValue rounds to 13 when wholeNumbers is
    // set.
    setValue(lerp(minValue, maxValue, clamp01(t)));
}

void Slider::updateVisuals() {
    const int axis =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                               : 1;
    const bool reverse =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const float t = normalizedValue();
    // At t = 0.25 the fill's anchors span 0 to 0.25 along the axis, or 0.75 to 1 when reversed.
    // Across the axis they stay at 0 and 1.
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo(0), hi(1);
        if (reverse)
            lo[axis] = 1 - t;
        else
            hi[axis] = t;
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 lo(0), hi(1);
        lo[axis] = hi[axis] = reverse ? 1 - t : t;
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

bool Slider::handlesPointerEvent(PointerEventType type) const {
    return type == PointerEventType::Drag || type == PointerEventType::BeginDrag ||
           type == PointerEventType::EndDrag || Selectable::handlesPointerEvent(type);
}

void Slider::updateDrag(const PointerEventData& data) {
    RectTransform* area = nullptr;
    // The position is measured in the parent, since the handle itself moves with the value.
    if (handleRect && handleRect->transform().parent())
        area = handleRect->transform().parent()->gameObject().getComponent<RectTransform>();
    if (!area && fillRect && fillRect->transform().parent())
        area = fillRect->transform().parent()->gameObject().getComponent<RectTransform>();
    if (!area) area = gameObject().getComponent<RectTransform>();
    if (!area) return;
    const int axis =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                               : 1;
    const bool reverse =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const Vec2 local = area->screenToLocal(data.position);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
    const Rect r = area->rect();
    const float len = r.size()[axis];
    if (len <= 0) return;
    // In an area 200 wide starting at -100, a local x of 50 gives 150 / 200 = 0.75, or 0.25 once
    // reversed.
    float t = clamp01((local[axis] - r.min[axis]) / len);
    if (reverse) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::onPointerEvent(PointerEventType type, PointerEventData& data) {
    switch (type) {
        case PointerEventType::PointerDown:
            Selectable::onPointerEvent(type, data);
            // One pointer moves the slider at a time; a second finger does not steal it.
            if (isInteractable() && !dragging_) {
                dragging_ = true;
                dragPointer_ = data.pointerId;
                updateDrag(data);
            }
            return;
        case PointerEventType::Drag:
            // If the control stops being interactable in mid-drag the value freezes but the drag
            // is not ended, so it resumes if the control is turned on again before the release.
            if (isInteractable() && dragging_ && data.pointerId == dragPointer_) updateDrag(data);
            return;
        case PointerEventType::PointerUp:
            if (data.pointerId == dragPointer_) dragging_ = false;
            Selectable::onPointerEvent(type, data);
            return;
        // The value already follows from the press, so the start and end of a drag have nothing to
        // add.
        case PointerEventType::BeginDrag:
        case PointerEventType::EndDrag:
            return;
        default:
            Selectable::onPointerEvent(type, data);
    }
}

void Slider::onCreate() {
    Selectable::onCreate();
    value = clampValue(value);
}

void Slider::onEnable() {
    Selectable::onEnable();
    // Disabling does not reset this flag. Left set after a lost release, it would block the next
    // press from starting a drag.
    dragging_ = false;
    updateVisuals();
}

}  // namespace eng
