#pragma once
// ScriptedInput: drives the input state from code — tests, the headless runner, and later
// replays of recordings. It feeds the very queue the SDL events go through, so the game
// cannot tell a scripted press from a real one. Calls without a frame take effect at the
// start of the next frame; `at(frame)` schedules for the start of frame `frame`
// (Time::frameCount). Main thread only; valid while its engine lives.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace eng {

class ScriptedInput {
public:
    /// Scripted input of `engine`'s Input (which must be installed).
    explicit ScriptedInput(Engine& engine);

    /// The calls after this one (until `now()`) happen at the start of frame `frame`.
    ScriptedInput& at(uint64_t frame);
    ScriptedInput& now();

    ScriptedInput& keyDown(Key k);
    ScriptedInput& keyUp(Key k);
    /// A named button held / released, whatever it is bound to.
    ScriptedInput& buttonDown(const std::string& name);
    ScriptedInput& buttonUp(const std::string& name);
    /// A named axis's raw value, held until set again (0 clears it).
    ScriptedInput& setAxisRaw(const std::string& name, float value);
    ScriptedInput& padAxis(PadAxis a, float value);
    ScriptedInput& padButtonDown(PadButton b);
    ScriptedInput& padButtonUp(PadButton b);
    /// Moves the mouse to `position` (pixels, bottom-left origin).
    ScriptedInput& mouseMove(Vec2 position);
    ScriptedInput& mouseButtonDown(int button);
    ScriptedInput& mouseButtonUp(int button);
    ScriptedInput& scroll(float notches);
    ScriptedInput& touchBegin(int fingerId, Vec2 position);
    ScriptedInput& touchMove(int fingerId, Vec2 position);
    ScriptedInput& touchEnd(int fingerId);
    /// Sets the accelerometer reading, in g (lying flat is (0, 0, −1)).
    ScriptedInput& tilt(Vec3 g);
    /// Any event, as a recording holds it.
    ScriptedInput& event(InputEvent e);

private:
    Input& input_;
    std::optional<uint64_t> frame_;
    Vec2 mouse_{0, 0};
};

}  // namespace eng
