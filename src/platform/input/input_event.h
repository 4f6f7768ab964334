#pragma once
// The plain records of the input facility: keys, game-pad axes and buttons, touches,
// pointers, and the InputEvent that every source (SDL or scripted) feeds into the one
// input queue. Positions are pixels from the bottom-left corner of the window, y up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/data/json.h"

namespace eng {

/// Physical keys; the values are USB usage codes (the same as SDL scancodes), so any key
/// without a name here is still `Key(code)`.
enum class Key : int {
    Unknown = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
    Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Right = 79, Left = 80, Down = 81, Up = 82,
    LeftCtrl = 224, LeftShift = 225, LeftAlt = 226, RightCtrl = 228, RightShift = 229, RightAlt = 230,
};
inline constexpr int kKeyCount = 512;

/// A key by its name as the bindings file writes it ("w", "up", "left shift", "space");
/// case does not matter. Unknown names give nullopt.
std::optional<Key> keyFromName(std::string_view name);
std::string keyName(Key key);

/// Game-pad axes in the standard controller layout; sticks −1 … 1 (y down, as the pad
/// reports it), triggers 0 … 1.
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = 6;
enum class PadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight
};
inline constexpr int kPadButtonCount = 15;
/// "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger".
std::optional<PadAxis> padAxisFromName(std::string_view name);
/// "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
/// "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright".
std::optional<PadButton> padButtonFromName(std::string_view name);
const char* padAxisName(PadAxis a);
const char* padButtonName(PadButton b);

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// One finger on the screen during this frame.
struct Touch {
    int fingerId = 0;  ///< small and stable while the finger is down; lowest free number
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};       ///< pixels, bottom-left origin
    Vec2 deltaPosition{0, 0};  ///< movement this frame, pixels
    float deltaTime = 0;       ///< real seconds since this touch last changed
};

/// One pointer as the UI routes it: the mouse (id −1, its left button is the press) and
/// every finger (id = fingerId) are separate, so several controls can be held at once.
struct PointerState {
    int id = -1;
    bool isMouse = true;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    bool held = false;
    bool wentDown = false;  ///< this frame
    bool wentUp = false;    ///< this frame
};

/// One input happening. Sources push these; the input system applies them in order at the
/// start of a frame, so a recorder sees exactly what the game saw.
struct InputEvent {
    enum class Type : uint8_t {
        KeyDown, KeyUp,
        MouseMove,        ///< position = new position, delta = movement
        MouseButtonDown,  ///< code = button (0 left, 1 right, 2 middle)
        MouseButtonUp,
        MouseWheel,       ///< amount = notches, positive away from the user
        PadAxis,          ///< code = PadAxis, amount = value
        PadButtonDown,    ///< code = PadButton
        PadButtonUp,
        TouchBegin,       ///< code = fingerId, position
        TouchMove,
        TouchEnd,
        Tilt,             ///< vector = acceleration in g (device axes)
        AxisRaw,          ///< name = named axis, amount = raw value held until changed
        ButtonDown,       ///< name = named button, held until ButtonUp
        ButtonUp,
        FocusLost,        ///< every held key, button and pad input is released
    };
    Type type = Type::KeyDown;
    int code = 0;
    float amount = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec3 vector{0, 0, 0};
    std::string name;

    static InputEvent key(Key k, bool down);
    static InputEvent mouseMove(Vec2 position, Vec2 delta);
    static InputEvent mouseButton(int button, bool down);
    static InputEvent wheel(float notches);
    static InputEvent padAxis(PadAxis a, float value);
    static InputEvent padButton(PadButton b, bool down);
    static InputEvent touch(Type phase, int fingerId, Vec2 position);
    static InputEvent tilt(Vec3 g);
    static InputEvent axisRaw(std::string axis, float value);
    static InputEvent button(std::string name, bool down);

    /// A compact JSON form for recordings: {"t": "KeyDown", "code": 26, ...}.
    Json toJson() const;
    /// Reads the JSON form back; nullopt (with `error` set) when malformed.
    static std::optional<InputEvent> fromJson(const Json& j, std::string& error);
};

const char* inputEventTypeName(InputEvent::Type t);

}  // namespace eng
