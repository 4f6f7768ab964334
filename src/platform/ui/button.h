#pragma once
// Button: a Selectable whose click list runs when a pointer that pressed it is released
// over it while it is interactable. Main thread only.
#include "platform/data/scene_event.h"
#include "platform/ui/selectable.h"

namespace eng {

class Button final : public Selectable {
  public:
    SceneEvent onClick;

    /// Runs the click list as a click would (only when interactable).
    void press();

    bool handlesPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, PointerEventData& data) override;
};

}  // namespace eng
