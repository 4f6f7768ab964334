/*
 * Turns chained calls into InputEvents and queues them on the engine's Input. The calls that make
 * an event all end in event(), which alone decides between the next frame's queue and a scheduled
 * frame. at() and now() set that choice, and it holds for the calls that follow, so order within a
 * chain matters.
 */
#include "platform/input/scripted_input.h"

#include <cassert>

namespace eng {

// Starting from the position Input holds now makes the first mouseMove() delta relative to it, not
// to (0, 0).
ScriptedInput::ScriptedInput(Engine& engine) : input_(*Input::of(engine)) { mouse_ = input_.mouse(); }

ScriptedInput& ScriptedInput::at(uint64_t frame) {
    frame_ = frame;
    return *this;
}
ScriptedInput& ScriptedInput::now() {
    frame_.reset();
    return *this;
}

ScriptedInput& ScriptedInput::event(InputEvent e) {
    // The frame is kept after the push: at(10).keyDown(k).keyUp(k) queues both events for frame
    // 10.
    if (frame_) input_.pushAt(*frame_, std::move(e));
    else input_.push(std::move(e));
    return *this;
}

ScriptedInput& ScriptedInput::keyDown(Key k) { return event(InputEvent::key(k, true)); }
ScriptedInput& ScriptedInput::keyUp(Key k) { return event(InputEvent::key(k, false)); }
ScriptedInput& ScriptedInput::buttonDown(const std::string& n) { return event(InputEvent::button(n, true)); }
ScriptedInput& ScriptedInput::buttonUp(const std::string& n) { return event(InputEvent::button(n, false)); }
ScriptedInput& ScriptedInput::setAxisRaw(const std::string& n, float v) { return event(InputEvent::axisRaw(n, v)); }
ScriptedInput& ScriptedInput::padAxis(PadAxis a, float v) { return event(InputEvent::padAxis(a, v)); }
ScriptedInput& ScriptedInput::padButtonDown(PadButton b) { return event(InputEvent::padButton(b, true)); }
ScriptedInput& ScriptedInput::padButtonUp(PadButton b) { return event(InputEvent::padButton(b, false)); }
ScriptedInput& ScriptedInput::mouseMove(Vec2 p) {
    // The delta is taken from the last scripted position, as a real mouse reports it.
    const Vec2 delta = p - mouse_;
    // Updated when the move is queued, not when it plays: from (0, 0), moves to (10, 0) and (15,
    // 0) carry deltas (10, 0) and (5, 0).
    mouse_ = p;
    return event(InputEvent::mouseMove(p, delta));
}
ScriptedInput& ScriptedInput::mouseButtonDown(int b) { return event(InputEvent::mouseButton(b, true)); }
ScriptedInput& ScriptedInput::mouseButtonUp(int b) { return event(InputEvent::mouseButton(b, false)); }
ScriptedInput& ScriptedInput::scroll(float n) { return event(InputEvent::wheel(n)); }
ScriptedInput& ScriptedInput::touchBegin(int id, Vec2 p) {
    return event(InputEvent::touch(InputEvent::Type::TouchBegin, id, p));
}
ScriptedInput& ScriptedInput::touchMove(int id, Vec2 p) {
    return event(InputEvent::touch(InputEvent::Type::TouchMove, id, p));
}
ScriptedInput& ScriptedInput::touchEnd(int id) {
    return event(InputEvent::touch(InputEvent::Type::TouchEnd, id, {0, 0}));
}
ScriptedInput& ScriptedInput::tilt(Vec3 g) { return event(InputEvent::tilt(g)); }

}  // namespace eng
