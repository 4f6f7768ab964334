/*
 * Turns directional input, submit and cancel into selection changes on whatever controls are on
 * screen. onFrame reads the input, decides whether the pointer or the keys are in charge, and
 * calls moveSelection, submit or cancel; onLateFrame then draws the highlight from the resulting
 * state. No list of controls is kept: candidates gathers them afresh for a move, and usable is the
 * shared test of whether a control may be selected, pressed or highlighted. selected_ can go stale
 * between frames, so it is tested again before use.
 */
#include "menus/menu_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace game {

REFLECT_FIELDS(MenuNavigator, BackButtons, FirstSelected, Highlight, RepeatDelay, RepeatRate)
REFLECT_METHODS(MenuNavigator, submit, cancel)

namespace {

// The dead zone is 0.5 to either side, with the limit itself still neutral: 0.5 gives 0, 0.6 gives
// 1 and -0.7 gives -1.
int direction(float axis) {
    return axis > 0.5f ? 1 : axis < -0.5f ? -1 : 0;
}

}  // namespace

// Accepts null, so callers can pass selected_.get() directly. A true result also guarantees a
// RectTransform, which is why the other methods dereference that component without a check.
bool MenuNavigator::usable(eng::Selectable* s) const {
    if (!s || !s->isActiveAndEnabled() || !s->isInteractable()) return false;
    auto* rt = s->gameObject().getComponent<eng::RectTransform>();
    if (!rt) return false;
    const eng::UiSystem* ui = eng::UiSystem::of(engine());
    const eng::Rect r = rt->screenRect();
    // Without a UI system a 1920 by 1080 screen is assumed, so the bounds test below still has
    // something to compare with.
    const eng::Vec2 screen = ui ? ui->screenSize() : eng::Vec2(1920, 1080);
    // Off-screen or collapsed controls (a button still growing in) are not offered.
    return r.width() > 2 && r.height() > 2 && r.max.x > 0 && r.max.y > 0 && r.min.x < screen.x &&
           r.min.y < screen.y;
}

std::vector<eng::Selectable*> MenuNavigator::candidates() const {
    std::vector<eng::Selectable*> out;
    for (eng::Selectable* s : engine().findAll<eng::Selectable>())
        if (usable(s)) out.push_back(s);
    return out;
}

void MenuNavigator::select(eng::Selectable* s) {
    selected_ = s;
}

// Works in two modes. Without a usable current selection, dx and dy are ignored and a starting
// control is chosen; otherwise the best control in the given direction wins. Calling it with (0,
// 0) therefore establishes a selection but leaves a usable one alone, because along is then 0 for
// every candidate.
void MenuNavigator::moveSelection(int dx, int dy) {
    const std::vector<eng::Selectable*> all = candidates();
    if (all.empty()) return select(nullptr);
    eng::Selectable* current = selected_.get();
    if (!usable(current)) {
        for (auto& f : FirstSelected)
            if (f)
                if (auto* s = f->getComponent<eng::Selectable>(); usable(s)) return select(s);
        eng::Selectable* best = all.front();
        for (eng::Selectable* s : all) {
            const eng::Rect a = s->gameObject().getComponent<eng::RectTransform>()->screenRect();
            const eng::Rect b = best->gameObject().getComponent<eng::RectTransform>()->screenRect();
            // Larger y is higher on the screen. Top edges within one pixel count as the same row,
            // where the leftmost control wins: tops of 500 and 500.5 are decided by min.x, while
            // 502 beats 500 outright.
            if (a.max.y > b.max.y + 1 || (std::abs(a.max.y - b.max.y) <= 1 && a.min.x < b.min.x))
                best = s;
        }
        return select(best);
    }
    const eng::Vec2 from = current->gameObject().getComponent<eng::RectTransform>()->screenRect().center();
    const eng::Vec2 dir{float(dx), float(dy)};
    eng::Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (eng::Selectable* s : all) {
        if (s == current) continue;
        const eng::Rect r = s->gameObject().getComponent<eng::RectTransform>()->screenRect();
        const eng::Vec2 d = r.center() - from;
        // The projection of the offset on the direction of travel. Controls behind, or no more
        // than one pixel ahead, are dropped, so a step cannot go backwards.
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        // Sideways distance to the control's nearest edge: a wide slider right below a
        // button counts as straight below it.
        const float across = dx != 0 ? std::abs(from.y - std::clamp(from.y, r.min.y, r.max.y))
                                     : std::abs(from.x - std::clamp(from.x, r.min.x, r.max.x));
        // Straight ahead wins over a nearer control off to the side.
        const float score = along + 2.5f * across;
        // Lower is better. A control 100 ahead with no sideways gap scores 100 and beats one 60
        // ahead but 20 aside, which scores 60 + 2.5 * 20 = 110. The strict comparison keeps the
        // earlier candidate on a tie.
        if (score < bestScore) bestScore = score, best = s;
    }
    // With nothing in that direction the selection stays; it does not wrap round.
    if (best) select(best);
}

// Acts on buttons and input fields only; on another kind of control, such as a slider, it does
// nothing.
void MenuNavigator::submit() {
    eng::Selectable* s = selected_.get();
    if (!usable(s)) return;
    if (auto* b = dynamic_cast<eng::Button*>(s))
        b->press();
    else if (auto* f = dynamic_cast<eng::InputField*>(s)) {
        if (auto* ui = eng::UiSystem::of(engine())) ui->events().setFocused(f);
        f->activate();
    }
}

void MenuNavigator::cancel() {
    // List order is priority. Hidden or non-interactable entries are passed over, and the return
    // after the first press keeps one cancel from going back through several screens.
    for (auto& o : BackButtons) {
        if (!o || !o->activeInHierarchy()) continue;
        if (auto* b = o->getComponent<eng::Button>(); b && b->isInteractable()) {
            b->press();
            return;
        }
    }
}

void MenuNavigator::onFrame() {
    eng::UiSystem* ui = eng::UiSystem::of(engine());
    const bool editing = ui && ui->events().focused() && ui->events().focused()->isFocused();
    // The key that ends an edit (Return) must not also press the field again.
    const bool skip = editing || wasEditing_;
    // Must be updated before the early return below, or the frame after an edit would not be
    // recognised.
    wasEditing_ = editing;
    const eng::Vec2 mouse = eng::Input::mousePosition();
    // lastMouse_ starts at (-1, -1), so the first frame merely records the position and does not
    // count as pointer movement.
    if (lastMouse_.x >= 0 && (mouse != lastMouse_ || eng::Input::getMouseButtonDown(0) ||
                              eng::Input::touchCount() > 0))
        padInUse_ = false;
    lastMouse_ = mouse;
    if (skip) return;

    const int dx = direction(eng::Input::getAxisRaw("UIHorizontal"));
    const int dy = direction(eng::Input::getAxisRaw("UIVertical"));
    const double now = engine().time().unscaledTime;
    bool step = false;
    // Any change of direction steps at once and restarts the long delay. With the default timings,
    // a direction held from time 10 steps at about 10, 10.45 and 10.60, each on the first frame
    // that reaches the time. Unscaled time keeps this independent of the time scale.
    if (dx != heldX_ || dy != heldY_) {
        heldX_ = dx, heldY_ = dy;
        step = dx != 0 || dy != 0;
        nextRepeat_ = now + RepeatDelay;
    } else if ((dx != 0 || dy != 0) && now >= nextRepeat_) {
        step = true;
        nextRepeat_ = now + RepeatRate;
    }
    if (step) {
        // The first press after pointer use, or after the selection became unusable, only brings
        // up a selection; it neither moves on nor changes a slider.
        const bool fresh = !padInUse_ || !usable(selected_.get());
        padInUse_ = true;
        auto* slider = dynamic_cast<eng::Slider*>(selected_.get());
        if (fresh)
            moveSelection(0, 0);
        else if (slider && dx != 0 && dy == 0)
            slider->setValue(slider->value + dx * (slider->maxValue - slider->minValue) * 0.1f);
        else
            moveSelection(dx, dy);
    }
    if (eng::Input::getButtonDown("Submit")) {
        // As with directions, a submit that finds no visible selection just shows one, so nothing
        // the player has not seen marked gets pressed.
        if (!padInUse_ || !usable(selected_.get())) {
            padInUse_ = true;
            moveSelection(0, 0);
        } else {
            submit();
        }
    }
    if (eng::Input::getButtonDown("Cancel")) cancel();
}

void MenuNavigator::onLateFrame() {
    if (!Highlight) return;
    eng::Selectable* s = selected_.get();
    const bool show = padInUse_ && usable(s);
    // Compared first so that setActive is called only on a real change.
    if (Highlight->gameObject().activeSelf() != show) Highlight->gameObject().setActive(show);
    if (!show) return;
    eng::Canvas* canvas = Highlight->canvas();
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
    const eng::Rect r = s->gameObject().getComponent<eng::RectTransform>()->screenRect();
    const float pad = 8;
    // With anchors and pivot at the lower left corner, anchoredPosition is the frame's own lower
    // left corner measured from its parent's.
    Highlight->anchorMin = Highlight->anchorMax = Highlight->pivot = eng::Vec2(0, 0);
    // screenRect is in screen pixels and the frame in canvas units, hence the division. At scale
    // 2, a control at (200, 100) sized 300 by 80 gives position (92, 42) and size 166 by 56, which
    // leaves 8 units of margin on each side.
    Highlight->anchoredPosition = r.min / scale - eng::Vec2(pad);
    Highlight->sizeDelta = r.size() / scale + eng::Vec2(2 * pad);
}

}  // namespace game
