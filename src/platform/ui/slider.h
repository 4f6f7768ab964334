#pragma once
// Slider: a value between minValue and maxValue (whole numbers when wholeNumbers), set
// by pressing and dragging a pointer along the slider's area (the handle's parent, else
// the fill's parent, else the slider itself). The fill grows from the start edge to the
// value and the handle sits at it. The value-changed list runs with the new value (as a
// dynamic float argument) only when the value really changes, including when code sets
// it through setValue. Main thread only.
#include "platform/data/reflect.h"
#include "platform/data/scene_event.h"
#include "platform/ui/selectable.h"

namespace eng {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
REFLECT_ENUM(SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

class Slider final : public Selectable {
  public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;  ///< set it with setValue; written directly it is only held to the limits
    SceneEvent onValueChanged;

    /// Clamps (and rounds), stores, moves the visuals and runs onValueChanged if it changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);
    /// Moves the fill and the handle to the value.
    void updateVisuals();

    bool handlesPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, PointerEventData& data) override;
    void beforeLayout() override { setValueWithoutNotify(value); }
    void onCreate() override;
    void onEnable() override;

  private:
    float clampValue(float v) const;
    void updateDrag(const PointerEventData& data);
    int dragPointer_ = 0;
    bool dragging_ = false;
};

}  // namespace eng
