/*
 * Turns queued device events into per-frame input state and named axes and buttons. Events wait in
 * a queue until beginFrame() clears the previous frame's values, passes each event to apply(), and
 * then lets update() derive every binding's state from the raw device state. Presses and releases
 * are remembered as frame numbers, so a "went down" query is a comparison with the current frame
 * and gives the same answer all frame long. The static functions forward to the current engine's
 * instance and return neutral values without one.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace eng {
namespace {

float deadZone(float v, float dead) {
    const float a = std::fabs(v);
    if (a < dead) return 0;
    // Rescale so the value starts from 0 at the edge of the dead zone instead of jumping.
    return std::copysign(std::min(1.f, (a - dead) / (1 - dead)), v);
}

// Picks by magnitude and keeps the sign, so 0.5 against -0.8 gives -0.8. On a tie the first
// argument stays.
float larger(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

}  // namespace

Input::Input(bool touchMode, std::vector<AxisBinding> bindings) : touchMode_(touchMode) {
    setBindings(std::move(bindings));
}

void Input::setBindings(std::vector<AxisBinding> bindings) {
    bindings_ = std::move(bindings);
    // states_ runs parallel to bindings_ and index_ holds positions valid for both, so all three
    // are rebuilt together. Held buttons and eased axis values start over.
    states_.assign(bindings_.size(), {});
    index_.clear();
    // The first entry of a name wins, as the bindings file lists them.
    for (size_t i = 0; i < bindings_.size(); ++i)
        index_.emplace(bindings_[i].name, i);
}

// Non-finite values become 0, since clamping would let a NaN through. The count rises with every
// call, which keeps two identical requests in a row distinguishable.
void Input::rumble(float low, float high, float seconds) {
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    rumble_.low = clamp01(low);
    rumble_.high = clamp01(high);
    rumble_.seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, 10.0f) : 0.0f;
    rumble_.count += 1;
}

Input* Input::current() {
    Engine* e = Engine::current();
    return e ? e->system<Input>() : nullptr;
}

const AxisBinding* Input::find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &bindings_[it->second];
}

const Input::AxisState* Input::state(std::string_view name) const {
    auto it = index_.find(std::string(name));
    if (it != index_.end()) return &states_[it->second];
    // The set of names already reported limits the warning to once per name, as this runs on each
    // query. The null result makes the queries answer 0 or false.
    if (warned_.insert(std::string(name)).second)
        log::warn("Input: no axis or button named \"{}\" is bound", name);
    return nullptr;
}

// ---- events -------------------------------------------------------------------------------

void Input::push(InputEvent e) {
    queue_.push_back(std::move(e));
}

// The event stays aside until beginFrame() reaches that frame number; one scheduled for a frame
// already past is delivered by the next beginFrame().
void Input::pushAt(uint64_t frame, InputEvent e) {
    scheduled_.emplace_back(frame, std::move(e));
}

void Input::beginFrame(Engine& engine) {
    // Must be set before any event is applied, because apply() stamps presses with it and update()
    // compares against those stamps.
    frame_ = engine.time().frameCount;
    const double now = engine.time().unscaledTime;

    // Per-frame values start over; touches that ended last frame leave.
    mouseDelta_ = {0, 0};
    wheel_ = 0;
    // Removal comes before the loop below turns pending ends into Ended, so such a touch is still
    // visible for this whole frame and leaves in the next.
    slots_.erase(
        std::remove_if(slots_.begin(), slots_.end(),
                       [](const TouchSlot& s) { return s.touch.phase == TouchPhase::Ended; }),
        slots_.end());
    for (TouchSlot& s : slots_) {
        s.touch.deltaPosition = {0, 0};
        s.beganThisFrame = false;
        if (s.endPending) {
            // A finger lifted in the frame it touched down is reported as began first, then
            // as ended one frame later, so no press is lost.
            s.touch.phase = TouchPhase::Ended;
            s.endPending = false;
        } else {
            s.touch.phase = TouchPhase::Stationary;
        }
    }

    // Scheduled events due now join the queue in the order they were scheduled.
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->first <= frame_) {
            queue_.push_back(std::move(it->second));
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
    while (!queue_.empty()) {
        InputEvent e = std::move(queue_.front());
        queue_.pop_front();
        // The recorder sees each event before it takes effect, with the frame it is applied in:
        // the same pair that pushAt() takes.
        if (recorder_) recorder_(frame_, e);
        apply(e, now);
    }
    touches_.clear();
    for (TouchSlot& s : slots_) {
        // A resting finger reports the time since it last changed: last moved at 2.00 s, now 2.05
        // s, gives 0.05. Other phases keep the interval stored with their event.
        s.touch.deltaTime =
            s.touch.phase == TouchPhase::Stationary ? float(now - s.lastChange) : s.touch.deltaTime;
        touches_.push_back(s.touch);
    }
    // Runs after the queue is drained so the axes see this frame's events, and on unscaled time so
    // they ease at the same rate whatever the game's time scale.
    update(engine.time().unscaledDeltaTime);
}

// Keys and mouse buttons are released through apply() so that their up frames are stamped and
// keyUp() reports them. Pad buttons have no up stamp and are cleared directly. The time of 0 is
// harmless because key and button events do not use it.
void Input::releaseAll() {
    for (int k = 0; k < kKeyCount; ++k)
        if (keys_[k]) apply(InputEvent::key(Key(k), false), 0);
    for (int b = 0; b < kPadButtonCount; ++b)
        if (padButtons_[b]) padButtons_[b] = false;
    padAxes_.fill(0);
    for (int b = 0; b < 5; ++b)
        if (mouseButtons_[b]) apply(InputEvent::mouseButton(b, false), 0);
}

void Input::apply(const InputEvent& e, double now) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp: {
            // Code 0 is rejected as well, which matches key(), keyDown() and keyUp(), all of which
            // answer false for it.
            if (e.code <= 0 || e.code >= kKeyCount) return;
            const bool down = e.type == T::KeyDown;
            if (keys_[e.code] == down) return;  // key repeat
            keys_[e.code] = down;
            (down ? keyDownFrame_ : keyUpFrame_)[e.code] = frame_;
            return;
        }
        case T::MouseMove:
            // Several moves can arrive in one frame, so the deltas add up while the position is
            // simply the latest.
            mouseDelta_ += e.delta;
            mousePos_ = e.position;
            return;
        case T::MouseButtonDown:
        case T::MouseButtonUp: {
            if (e.code < 0 || e.code >= 5) return;
            const bool down = e.type == T::MouseButtonDown;
            if (mouseButtons_[e.code] == down) return;
            mouseButtons_[e.code] = down;
            (down ? mouseDownFrame_ : mouseUpFrame_)[e.code] = frame_;
            return;
        }
        case T::MouseWheel:
            wheel_ += e.amount;
            return;
        case T::PadAxis:
            // A stick value holds until the next event for that axis; beginFrame() does not reset
            // it as it does the mouse delta.
            if (e.code >= 0 && e.code < kPadAxisCount)
                padAxes_[e.code] = std::clamp(e.amount, -1.f, 1.f);
            return;
        case T::PadButtonDown:
        case T::PadButtonUp:
            if (e.code < 0 || e.code >= kPadButtonCount) return;
            // The old state is tested before the next line overwrites it, so a repeated down event
            // does not count as a new press.
            if (e.type == T::PadButtonDown && !padButtons_[e.code]) padDownFrame_[e.code] = frame_;
            padButtons_[e.code] = e.type == T::PadButtonDown;
            return;
        case T::TouchBegin:
        case T::TouchMove:
        case T::TouchEnd: {
            // Ended touches are skipped so that a finger id reused in the frame its old touch
            // ended gets its own slot beside the old one.
            auto it = std::find_if(slots_.begin(), slots_.end(), [&](const TouchSlot& s) {
                return s.touch.fingerId == e.code && s.touch.phase != TouchPhase::Ended;
            });
            // A move from an unknown finger also starts a touch, so one whose begin event was
            // missed is still tracked.
            if (e.type == T::TouchBegin || it == slots_.end()) {
                if (e.type == T::TouchEnd && it == slots_.end()) return;  // never began
                if (it != slots_.end()) slots_.erase(it);  // a lost end: the new touch replaces it
                TouchSlot s;
                s.touch.fingerId = e.code;
                s.touch.phase = TouchPhase::Began;
                s.touch.position = e.position;
                s.lastChange = now;
                s.beganThisFrame = true;
                slots_.push_back(s);
                return;
            }
            TouchSlot& s = *it;
            // An end leaves the finger where it last moved to.
            const Vec2 moved = e.type == T::TouchEnd ? Vec2(0, 0) : e.position - s.touch.position;
            // Moves within a frame accumulate: going from x 10 to 14 and then to 20 leaves a delta
            // of 10.
            s.touch.deltaPosition += moved;
            s.touch.position += moved;
            s.touch.deltaTime = float(now - s.lastChange);
            s.lastChange = now;
            if (e.type == T::TouchEnd) {
                if (s.beganThisFrame)
                    s.endPending = true;
                else
                    s.touch.phase = TouchPhase::Ended;
            } else if (s.touch.phase != TouchPhase::Began && (moved.x != 0 || moved.y != 0)) {
                // A touch that began this frame stays Began even if it moves, so its start is not
                // hidden, and a move of zero length leaves a resting finger Stationary.
                s.touch.phase = TouchPhase::Moved;
            }
            return;
        }
        case T::Tilt:
            // The flag stops update() from overwriting this value with the tilt derived from the
            // steering axis.
            accel_ = e.vector;
            tiltScripted_ = true;
            return;
        case T::AxisRaw:
            // Zero removes the entry instead of storing it, so update() can skip the look-up
            // whenever the map is empty.
            if (e.amount == 0)
                virtualAxes_.erase(e.name);
            else
                virtualAxes_[e.name] = std::clamp(e.amount, -1.f, 1.f);
            return;
        case T::ButtonDown:
            // Only the change from up to down is stamped. ButtonUp leaves the stamp in place, so a
            // tap inside one frame is still noticed by update().
            if (virtualButtons_.insert(e.name).second) virtualDownFrame_[e.name] = frame_;
            return;
        case T::ButtonUp:
            virtualButtons_.erase(e.name);
            return;
        case T::FocusLost:
            releaseAll();
            virtualButtons_.clear();
            return;
    }
}

// ---- named axes ---------------------------------------------------------------------------

void Input::update(float dt) {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const AxisBinding& b = bindings_[i];
        AxisState& s = states_[i];
        // All positive sources are combined with OR: with two keys bound to one button, letting go
        // of one keeps it held. Negative sources affect only the axis value, not the button state.
        bool pos = false, neg = false, pressedNow = false;
        for (Key k : b.positive) {
            pos = pos || keys_[int(k)];
            pressedNow = pressedNow || keyDownFrame_[int(k)] == frame_;
        }
        for (Key k : b.negative)
            neg = neg || keys_[int(k)];
        for (PadButton p : b.padPositive) {
            pos = pos || padButtons_[int(p)];
            pressedNow = pressedNow || padDownFrame_[int(p)] == frame_;
        }
        for (PadButton p : b.padNegative)
            neg = neg || padButtons_[int(p)];
        for (int m : b.mouseButtons) {
            pos = pos || mouseButtons_[m];
            pressedNow = pressedNow || mouseDownFrame_[m] == frame_;
        }
        // Virtual buttons and axes are rare (touch controls): no look-up when there are none.
        if (!virtualButtons_.empty() && virtualButtons_.count(b.name)) pos = true;
        if (!virtualDownFrame_.empty())
            if (auto it = virtualDownFrame_.find(b.name);
                it != virtualDownFrame_.end() && it->second == frame_)
                pressedNow = true;

        // Buttons: a press and release inside one frame still reads as down and up.
        s.wasHeld = s.held;
        s.held = pos;
        // A tap within one frame has held false but pressedNow true, so both down and up are set;
        // the next frame clears them. A button already held that is released and pressed again
        // within one frame stays held and reports neither.
        s.down = !s.wasHeld && (s.held || pressedNow);
        s.up = (s.wasHeld || s.down) && !s.held;

        // Keys move the value towards the target at `sensitivity` per second and fall back
        // at `gravity`; with snap, reversing starts from 0 instead of sweeping through it.
        float target = float(pos) - float(neg);
        if (b.invert) target = -target;
        if (b.snap && target != 0 && s.value != 0 && std::signbit(target) != std::signbit(s.value))
            s.value = 0;
        // With sensitivity 3 and a frame of 0.1 s, a held key takes the value from 0 to 0.3, then
        // 0.6, 0.9 and finally 1.
        s.value = target != 0 ? moveTowards(s.value, target, b.sensitivity * dt)
                              : moveTowards(s.value, 0, b.gravity * dt);
        s.raw = target;

        // The strongest analog source wins instead of being summed. Mouse and wheel amounts are
        // already per-frame distances, so they are scaled by sensitivity but not by dt, and they
        // may exceed 1.
        float analog = 0;
        for (const PadAxisBinding& p : b.padAxes)
            analog = larger(analog, deadZone(padAxes_[int(p.axis)] * p.scale, b.dead));
        if (b.mouse == MouseAxis::X)
            analog = larger(analog, mouseDelta_.x * b.sensitivity);
        else if (b.mouse == MouseAxis::Y)
            analog = larger(analog, mouseDelta_.y * b.sensitivity);
        else if (b.mouse == MouseAxis::Wheel)
            analog = larger(analog, wheel_ * b.sensitivity);
        // Inversion comes before the virtual axes are merged, so a value set by an AxisRaw event
        // keeps its own sign.
        if (b.invert) analog = -analog;
        if (!virtualAxes_.empty())
            if (auto it = virtualAxes_.find(b.name); it != virtualAxes_.end())
                analog = larger(analog, it->second);
        s.analog = analog;
    }

    // On a touch platform without a sensor the tilt follows the steering axis, so tilt
    // steering can be driven from the keyboard or a stick on a desktop.
    if (touchMode_ && !sensor_ && !tiltScripted_ && hasAxis("Horizontal")) {
        // Clamped because a mouse-driven axis can exceed 1. The result has length 1: x 0.6 gives z
        // -0.8, and a centred axis gives (0, 0, -1).
        const float x = std::clamp(axis("Horizontal"), -1.f, 1.f);
        accel_ = {x, 0, -std::sqrt(std::max(0.f, 1 - x * x))};
    }
}

// Returns the eased key value or the analog value, whichever is further from 0. axisRaw() does the
// same with the uneased key target of -1, 0 or 1.
float Input::axis(std::string_view name) const {
    const AxisState* s = state(name);
    return s ? larger(s->value, s->analog) : 0;
}
float Input::axisRaw(std::string_view name) const {
    const AxisState* s = state(name);
    return s ? larger(s->raw, s->analog) : 0;
}
bool Input::button(std::string_view name) const {
    const AxisState* s = state(name);
    return s && s->held;
}
bool Input::buttonDown(std::string_view name) const {
    const AxisState* s = state(name);
    return s && s->down;
}
bool Input::buttonUp(std::string_view name) const {
    const AxisState* s = state(name);
    return s && s->up;
}

bool Input::key(Key k) const {
    return int(k) > 0 && int(k) < kKeyCount && keys_[int(k)];
}
// The check on frame_ makes this false in frame 0, whatever the stamp holds. After a press and
// release in one frame, keyDown() and keyUp() are both true while key() is false.
bool Input::keyDown(Key k) const {
    return int(k) > 0 && int(k) < kKeyCount && frame_ && keyDownFrame_[int(k)] == frame_;
}
bool Input::keyUp(Key k) const {
    return int(k) > 0 && int(k) < kKeyCount && frame_ && keyUpFrame_[int(k)] == frame_;
}
bool Input::mouseButton(int b) const {
    return b >= 0 && b < 5 && mouseButtons_[b];
}
bool Input::mouseButtonDown(int b) const {
    return b >= 0 && b < 5 && frame_ && mouseDownFrame_[b] == frame_;
}
bool Input::mouseButtonUp(int b) const {
    return b >= 0 && b < 5 && frame_ && mouseUpFrame_[b] == frame_;
}

// Gives mouse and touches one shape, so callers need a single code path. The mouse comes first
// with id -1 and is present even when touches exist; a touch counts as held in every phase but
// Ended.
std::vector<PointerState> Input::pointerStates() const {
    std::vector<PointerState> out;
    PointerState m;
    m.id = -1;
    m.isMouse = true;
    m.position = mousePos_;
    m.delta = mouseDelta_;
    m.held = mouseButton(0);
    m.wentDown = mouseButtonDown(0);
    m.wentUp = mouseButtonUp(0);
    out.push_back(m);
    for (const Touch& t : touches_) {
        PointerState p;
        p.id = t.fingerId;
        p.isMouse = false;
        p.position = t.position;
        p.delta = t.deltaPosition;
        p.wentDown = t.phase == TouchPhase::Began;
        p.wentUp = t.phase == TouchPhase::Ended;
        p.held = !p.wentUp;
        out.push_back(p);
    }
    return out;
}

// ---- static API -----------------------------------------------------------------------------

float Input::getAxis(std::string_view n) {
    auto* i = current();
    return i ? i->axis(n) : 0;
}
float Input::getAxisRaw(std::string_view n) {
    auto* i = current();
    return i ? i->axisRaw(n) : 0;
}
bool Input::getButton(std::string_view n) {
    auto* i = current();
    return i && i->button(n);
}
bool Input::getButtonDown(std::string_view n) {
    auto* i = current();
    return i && i->buttonDown(n);
}
bool Input::getButtonUp(std::string_view n) {
    auto* i = current();
    return i && i->buttonUp(n);
}
bool Input::getKey(Key k) {
    auto* i = current();
    return i && i->key(k);
}
bool Input::getKeyDown(Key k) {
    auto* i = current();
    return i && i->keyDown(k);
}
bool Input::getKeyUp(Key k) {
    auto* i = current();
    return i && i->keyUp(k);
}
Vec2 Input::mousePosition() {
    auto* i = current();
    return i ? i->mouse() : Vec2(0, 0);
}
bool Input::getMouseButton(int b) {
    auto* i = current();
    return i && i->mouseButton(b);
}
bool Input::getMouseButtonDown(int b) {
    auto* i = current();
    return i && i->mouseButtonDown(b);
}
bool Input::getMouseButtonUp(int b) {
    auto* i = current();
    return i && i->mouseButtonUp(b);
}
int Input::touchCount() {
    auto* i = current();
    return i ? int(i->touches().size()) : 0;
}
Touch Input::getTouch(int index) {
    auto* i = current();
    // An index out of range gives a default touch, so a caller whose count is out of date reads no
    // invalid memory.
    if (!i || index < 0 || index >= int(i->touches().size())) return {};
    return i->touches()[index];
}
Vec3 Input::acceleration() {
    auto* i = current();
    // Without an input system this reports the same vector as a centred steering axis.
    return i ? i->tilt() : Vec3(0, 0, -1);
}
std::vector<PointerState> Input::pointers() {
    auto* i = current();
    return i ? i->pointerStates() : std::vector<PointerState>{};
}

}  // namespace eng

#include "platform/core/facility.h"
#include "platform/input/sdl_input_source.h"

// Input goes in early so that every later facility (the UI event system above all) finds
// it, and its system runs right after the SDL pump in phase 1.
FD_FACILITY("input", 5, [](eng::Engine& e, const eng::Options&) {
    auto& input = e.addSystem(std::make_unique<eng::Input>(
        e.config().touchMode, eng::InputBindings::loadDefaultAndUser()));
    // Installed after the system exists because the source is given a reference to it. A headless
    // engine gets no SDL source, so its events come through push() and pushAt().
    if (!e.config().headless) eng::SdlInputSource::install(e, input);
    return true;
})
