#pragma once
// Input: the state the game reads each frame — named axes and buttons (input_bindings.h),
// keys, the mouse, touches and the accelerometer. Every source (the SDL event pump in a
// window, ScriptedInput in tests and the headless runner) feeds InputEvents into one queue;
// phase 1 of each frame applies them in order, so the state during a frame is fixed and a
// recorder can capture every event with the frame that applied it.
//
// Components use the static API, which reads the current engine's Input:
//   eng::Input::getAxis("Vertical"), eng::Input::getButtonDown("Escape"),
//   eng::Input::getKey(eng::Key::Space), eng::Input::touchCount(), eng::Input::acceleration()
// "Went down" / "went up" are true during exactly one frame. Positions are pixels from the
// bottom-left corner, y up. Smoothing runs on real (unscaled) frame time, so menus work
// while the game is paused. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_event.h"

namespace eng {

class Input final : public EngineSystem {
  public:
    explicit Input(bool touchMode, std::vector<AxisBinding> bindings);

    /// The current engine's Input; null without an engine or facility.
    static Input* current();
    static Input* of(Engine& e) { return e.system<Input>(); }

    // ---- the game's API (the current engine) -----------------------------------------
    /// Smoothed value, −1 … 1 for keys and pads (mouse axes are unbounded). An unknown name
    /// warns once and reads 0.
    static float getAxis(std::string_view name);
    /// Without smoothing: −1, 0 or 1 from keys; the dead-zoned value of pads.
    static float getAxisRaw(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);
    static Vec2 mousePosition();
    /// 0 left, 1 right, 2 middle.
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static int touchCount();
    /// The i-th touch of this frame (0 ≤ i < touchCount(); otherwise a default Touch).
    static Touch getTouch(int index);
    /// Acceleration in g along the device's axes (x right, y up the screen, z out of it):
    /// lying flat it reads (0, 0, −1). From a sensor, a scripted tilt, or in touch mode
    /// without a sensor the emulation from the "Horizontal" axis (README).
    static Vec3 acceleration();
    /// The mouse and every finger as separate pointers for the UI.
    static std::vector<PointerState> pointers();

    // ---- the same state on this instance ----------------------------------------------
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    bool hasAxis(std::string_view name) const { return find(name) != nullptr; }
    bool key(Key k) const;
    bool keyDown(Key k) const;
    bool keyUp(Key k) const;
    Vec2 mouse() const { return mousePos_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    float mouseWheel() const { return wheel_; }
    bool mouseButton(int b) const;
    bool mouseButtonDown(int b) const;
    bool mouseButtonUp(int b) const;
    const std::vector<Touch>& touches() const { return touches_; }
    Vec3 tilt() const { return accel_; }
    std::vector<PointerState> pointerStates() const;

    // ---- game-pad rumble -----------------------------------------------------------------
    /// A request to shake the game pads: motor strengths 0 … 1, for `seconds` of real time.
    struct Rumble {
        float low = 0, high = 0, seconds = 0;
        uint64_t count = 0;  ///< requests so far
    };
    /// Asks every connected pad to rumble (values are clamped to 0 … 1 and 0 … 10 s). The
    /// window's input source hands the latest request to SDL at the end of the frame;
    /// headless engines only record it.
    void rumble(float low, float high, float seconds);
    const Rumble& lastRumble() const { return rumble_; }

    // ---- sources ------------------------------------------------------------------------
    /// Queued for the next frame's phase 1.
    void push(InputEvent e);
    /// Applied at the start of frame `frame` (Time::frameCount); a past frame means the next.
    void pushAt(uint64_t frame, InputEvent e);
    /// Called with every event as it is applied, with the frame that applied it.
    using Recorder = std::function<void(uint64_t frame, const InputEvent&)>;
    void setRecorder(Recorder r) { recorder_ = std::move(r); }
    /// A hardware accelerometer reports; the emulation stops.
    void setHasSensor(bool on) { sensor_ = on; }

    const std::vector<AxisBinding>& bindings() const { return bindings_; }
    void setBindings(std::vector<AxisBinding> bindings);

    int order() const override { return -500; }  // after the SDL pump, before the UI
    void beginFrame(Engine& e) override;

  private:
    struct AxisState {
        float value = 0;  // smoothed keys and buttons
        float raw = 0;
        float analog = 0;  // pads, mouse, scripted raw value
        bool held = false, wasHeld = false, down = false, up = false;
    };
    const AxisBinding* find(std::string_view name) const;
    const AxisState* state(std::string_view name) const;
    void apply(const InputEvent& e, double now);
    void update(float dt);
    void releaseAll();

    bool touchMode_;
    bool sensor_ = false;
    bool tiltScripted_ = false;
    uint64_t frame_ = 0;
    std::vector<AxisBinding> bindings_;
    std::vector<AxisState> states_;
    std::unordered_map<std::string, size_t> index_;
    mutable std::unordered_set<std::string> warned_;

    std::array<bool, kKeyCount> keys_{};
    std::array<uint64_t, kKeyCount> keyDownFrame_{}, keyUpFrame_{};
    std::array<bool, kPadButtonCount> padButtons_{};
    std::array<uint64_t, kPadButtonCount> padDownFrame_{};
    std::array<float, kPadAxisCount> padAxes_{};
    std::array<bool, 5> mouseButtons_{};
    std::array<uint64_t, 5> mouseDownFrame_{}, mouseUpFrame_{};
    std::unordered_set<std::string> virtualButtons_;
    std::unordered_map<std::string, uint64_t> virtualDownFrame_;
    std::unordered_map<std::string, float> virtualAxes_;
    Vec2 mousePos_{0, 0}, mouseDelta_{0, 0};
    float wheel_ = 0;
    Vec3 accel_{0, 0, -1};

    struct TouchSlot {
        Touch touch;
        double lastChange = 0;
        bool beganThisFrame = false;
        bool endPending = false;
    };
    std::vector<TouchSlot> slots_;
    std::vector<Touch> touches_;

    std::deque<InputEvent> queue_;
    std::vector<std::pair<uint64_t, InputEvent>> scheduled_;
    Recorder recorder_;
    Rumble rumble_;
};

}  // namespace eng
