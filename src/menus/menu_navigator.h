#pragma once
// MenuNavigator: moves between the menu's controls with the keys and a game pad. The
// "UIHorizontal" / "UIVertical" inputs (arrows, WASD, d-pad, left stick; a held direction
// repeats) step to the nearest shown, interactable control in that direction; on a slider
// left and right change its value by a tenth of its range instead. "Submit" (Return, pad A)
// presses the selected button or starts editing the selected text field; "Cancel"
// (Backspace, pad B) presses the first shown back button of BackButtons. A frame marks the
// selected control while the keys or the pad are in use and hides when the pointer is.
// Nothing moves while a text field is being edited.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace game {

class MenuNavigator final : public eng::Component {
  public:
    /// Each screen's back control, in order of preference.
    std::vector<eng::Ref<eng::GameObject>> BackButtons;
    /// Controls to select first, when shown (else the control highest on the screen).
    std::vector<eng::Ref<eng::GameObject>> FirstSelected;
    /// The frame drawn over the selected control: a direct child of the root canvas.
    eng::Ref<eng::RectTransform> Highlight;
    float RepeatDelay = 0.45f;  ///< seconds before a held direction repeats
    float RepeatRate = 0.15f;   ///< seconds between repeats

    eng::Selectable* selected() const { return selected_.get(); }
    /// Selects a control (or clears the selection with null).
    void select(eng::Selectable* s);
    /// Moves the selection one step; dx, dy in {−1, 0, 1}.
    void moveSelection(int dx, int dy);
    void submit();
    void cancel();

    void onFrame() override;
    void onLateFrame() override;

  private:
    std::vector<eng::Selectable*> candidates() const;
    bool usable(eng::Selectable* s) const;
    eng::Ref<eng::Selectable> selected_;
    bool padInUse_ = false;
    bool wasEditing_ = false;
    int heldX_ = 0, heldY_ = 0;
    double nextRepeat_ = 0;
    eng::Vec2 lastMouse_{-1, -1};
};

}  // namespace game
