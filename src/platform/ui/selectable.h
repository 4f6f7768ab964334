#pragma once
// Selectable: the base of the controls (Button, Slider, InputField). It tracks which
// pointers hover and hold it and tints its target graphic: disabled when not
// interactable (itself or through a CanvasGroup), pressed while a pointer that pressed it
// is over it, highlighted while a pointer is over it, normal otherwise. The tint is
// applied at once (no fade), in the layout pass and on every state change. A control
// that is not interactable still takes the hit of a pointer, so nothing behind it is
// clicked. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"
#include "platform/ui/pointer_event.h"

namespace eng {

class Graphic;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};
REFLECT_RECORD(ColorBlock, normalColor, highlightedColor, pressedColor, disabledColor,
               colorMultiplier)

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  ///< tinted; the Graphic on this object when not set
    ColorBlock colors;

    /// Interactable itself and through every CanvasGroup above.
    bool isInteractable() const;
    SelectionState currentState() const;
    bool isHovered() const { return !hovering_.empty(); }
    bool isPressed() const { return !pressing_.empty(); }
    /// Applies the tint of the current state.
    void refreshTint();
    /// Called by the layout pass before rectangles are computed (a slider follows a value
    /// that code wrote straight into its field).
    virtual void beforeLayout() {}

    bool handlesPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, PointerEventData& data) override;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  protected:
    /// Pointers over the control and pointers holding it (pointer ids).
    std::vector<int> hovering_, pressing_;
};

}  // namespace eng
