/*
 * Gives input records their text forms: names for keys, game-pad controls and event types, and a
 * JSON form for whole events. The name tables are indexed by enum value, so a value finds its name
 * directly and a name finds its value by searching for its position. Events are built with just
 * the fields their type uses, written with those same fields, and checked again when read back.
 * Nothing here keeps state between calls.
 */
#include "platform/input/input_event.h"

#include <SDL2/SDL_keyboard.h>

#include <cstring>

namespace eng {
namespace {

// Must follow the order of PadAxis, since the position is the value: "lefttrigger" at 4 is
// PadAxis::LeftTrigger. If kPadAxisCount grows without a new name here, the last slot is null and
// the name search would read through it.
const char* const kPadAxisNames[kPadAxisCount] = {"leftx",  "lefty",       "rightx",
                                                  "righty", "lefttrigger", "righttrigger"};
// Must follow the order of PadButton in the same way, from "a" at 0 to "dpright" at 14.
const char* const kPadButtonNames[kPadButtonCount] = {
    "a",         "b",          "x",           "y",            "back",
    "guide",     "start",      "leftstick",   "rightstick",   "leftshoulder",
    "rightshoulder", "dpup",   "dpdown",      "dpleft",       "dpright"};

// Must follow the order of InputEvent::Type. These strings are also the "t" value in recordings,
// so renaming one makes existing recordings with that event unreadable.
const char* const kTypeNames[] = {"KeyDown",     "KeyUp",         "MouseMove",  "MouseButtonDown",
                                  "MouseButtonUp", "MouseWheel",  "PadAxis",    "PadButtonDown",
                                  "PadButtonUp", "TouchBegin",    "TouchMove",  "TouchEnd",
                                  "Tilt",        "AxisRaw",       "ButtonDown", "ButtonUp",
                                  "FocusLost"};
// Taken from the table, now 17, so the search in fromJson covers exactly the types that have a
// name.
constexpr int kTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

bool equalsIgnoreCase(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    // Comparing lengths first keeps "left" from matching "leftx" and keeps the loop inside `a`,
    // which need not end in a null character.
    if (a.size() != n) return false;
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII text.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // SDL's scancode name table is plain data and needs no initialised subsystem, so the
    // headless engine reads bindings with the same names as the windowed one.
    const std::string n(name);
    // SDL needs a null-terminated string, hence the copy, and it ignores case. Its result converts
    // directly because Key uses the scancode numbers: "space" gives 44, which is Key::Space.
    const SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN) return std::nullopt;
    return Key(int(sc));
}

std::string keyName(Key key) {
    const char* n = SDL_GetScancodeName(SDL_Scancode(int(key)));
    // A code without an SDL name falls back to its number, so Key(500) reads "key 500". That form
    // is for display, as keyFromName does not recognise it.
    return n && *n ? n : "key " + std::to_string(int(key));
}

std::optional<PadAxis> padAxisFromName(std::string_view name) {
    for (int i = 0; i < kPadAxisCount; ++i)
        if (equalsIgnoreCase(name, kPadAxisNames[i])) return PadAxis(i);
    return std::nullopt;
}

std::optional<PadButton> padButtonFromName(std::string_view name) {
    for (int i = 0; i < kPadButtonCount; ++i)
        if (equalsIgnoreCase(name, kPadButtonNames[i])) return PadButton(i);
    return std::nullopt;
}

// These three lookups do no range check, so the argument must be a value that has an entry in its
// table.
const char* padAxisName(PadAxis a) { return kPadAxisNames[int(a)]; }
const char* padButtonName(PadButton b) { return kPadButtonNames[int(b)]; }
const char* inputEventTypeName(InputEvent::Type t) { return kTypeNames[int(t)]; }

InputEvent InputEvent::key(Key k, bool down) {
    InputEvent e;
    e.type = down ? Type::KeyDown : Type::KeyUp;
    e.code = int(k);
    return e;
}
// The movement is passed in separately and is not worked out from earlier positions.
InputEvent InputEvent::mouseMove(Vec2 position, Vec2 delta) {
    InputEvent e;
    e.type = Type::MouseMove;
    e.position = position;
    e.delta = delta;
    return e;
}
InputEvent InputEvent::mouseButton(int button, bool down) {
    InputEvent e;
    e.type = down ? Type::MouseButtonDown : Type::MouseButtonUp;
    e.code = button;
    return e;
}
InputEvent InputEvent::wheel(float notches) {
    InputEvent e;
    e.type = Type::MouseWheel;
    e.amount = notches;
    return e;
}
// The value is stored as given, without clamping or a dead zone.
InputEvent InputEvent::padAxis(PadAxis a, float value) {
    InputEvent e;
    e.type = Type::PadAxis;
    e.code = int(a);
    e.amount = value;
    return e;
}
InputEvent InputEvent::padButton(PadButton b, bool down) {
    InputEvent e;
    e.type = down ? Type::PadButtonDown : Type::PadButtonUp;
    e.code = int(b);
    return e;
}
// `phase` is an event type, not a TouchPhase, and must be TouchBegin, TouchMove or TouchEnd. It is
// stored unchecked.
InputEvent InputEvent::touch(Type phase, int fingerId, Vec2 position) {
    InputEvent e;
    e.type = phase;
    e.code = fingerId;
    e.position = position;
    return e;
}
InputEvent InputEvent::tilt(Vec3 g) {
    InputEvent e;
    e.type = Type::Tilt;
    e.vector = g;
    return e;
}
InputEvent InputEvent::axisRaw(std::string axis, float value) {
    InputEvent e;
    e.type = Type::AxisRaw;
    e.name = std::move(axis);
    e.amount = value;
    return e;
}
InputEvent InputEvent::button(std::string name, bool down) {
    InputEvent e;
    e.type = down ? Type::ButtonDown : Type::ButtonUp;
    e.name = std::move(name);
    return e;
}

// A press of W becomes {"t": "KeyDown", "code": 26}. Fields left out are at their defaults in
// events made by the factory functions, and fromJson fills in the same defaults, so nothing is
// lost. A new event type needs a case here, or only its "t" is written.
Json InputEvent::toJson() const {
    // Only the fields a type uses are written, so recordings stay short and readable.
    Json j{{"t", inputEventTypeName(type)}};
    switch (type) {
        case Type::KeyDown:
        case Type::KeyUp:
        case Type::MouseButtonDown:
        case Type::MouseButtonUp:
        case Type::PadButtonDown:
        case Type::PadButtonUp: j["code"] = code; break;
        case Type::MouseMove:
            j["pos"] = {position.x, position.y};
            j["delta"] = {delta.x, delta.y};
            break;
        case Type::MouseWheel: j["amount"] = amount; break;
        case Type::PadAxis:
            j["code"] = code;
            j["amount"] = amount;
            break;
        case Type::TouchBegin:
        case Type::TouchMove:
        case Type::TouchEnd:
            j["code"] = code;
            j["pos"] = {position.x, position.y};
            break;
        case Type::Tilt: j["vec"] = {vector.x, vector.y, vector.z}; break;
        case Type::AxisRaw:
            j["name"] = name;
            j["amount"] = amount;
            break;
        case Type::ButtonDown:
        case Type::ButtonUp: j["name"] = name; break;
        case Type::FocusLost: break;
    }
    return j;
}

// Works in three steps: find the type, read whichever fields are present, then check the code's
// range for keys and pad inputs. A field the type does not use is still refused if it is
// malformed. An absent field keeps its default, so a PadButtonDown without "code" means button 0,
// while a KeyDown without one fails the range check.
std::optional<InputEvent> InputEvent::fromJson(const Json& j, std::string& error) {
    if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) {
        error = "an input event needs \"t\" with the event type";
        return std::nullopt;
    }
    InputEvent e;
    const std::string t = j["t"].get<std::string>();
    // The position in kTypeNames becomes the enum value, and -1 marks no match. Case has to match
    // exactly.
    int type = -1;
    for (int i = 0; i < kTypeCount; ++i)
        if (t == kTypeNames[i]) type = i;
    if (type < 0) {
        error = "unknown input event type \"" + t + "\"";
        return std::nullopt;
    }
    e.type = Type(type);
    auto number = [&](const char* key, float& out) {
        if (!j.contains(key)) return true;
        // The comma operator stores the message and then yields the value after it, here false.
        // The returns below that end in std::nullopt work the same way.
        if (!j[key].is_number()) return error = std::string("\"") + key + "\" must be a number", false;
        out = j[key].get<float>();
        return true;
    };
    // `out` points to the first of `n` floats in a row, so the vector types must hold x, y and z
    // in that order. A bad item can leave some of them already written, but the event is then
    // discarded.
    auto vec = [&](const char* key, float* out, size_t n) {
        if (!j.contains(key)) return true;
        const Json& v = j[key];
        if (!v.is_array() || v.size() != n) return error = std::string("\"") + key + "\" must be a list of numbers", false;
        for (size_t i = 0; i < n; ++i) {
            if (!v[i].is_number()) return error = std::string("\"") + key + "\" must be a list of numbers", false;
            out[i] = v[i].get<float>();
        }
        return true;
    };
    if (j.contains("code")) {
        if (!j["code"].is_number_integer()) return error = "\"code\" must be an integer", std::nullopt;
        e.code = j["code"].get<int>();
    }
    // Stops at the first bad field, so `error` describes that one.
    if (!number("amount", e.amount) || !vec("pos", &e.position.x, 2) || !vec("delta", &e.delta.x, 2) ||
        !vec("vec", &e.vector.x, 3))
        return std::nullopt;
    if (j.contains("name")) {
        if (!j["name"].is_string()) return error = "\"name\" must be a string", std::nullopt;
        e.name = j["name"].get<std::string>();
    }
    // Input holds key state in arrays of kKeyCount entries, so valid codes are 1 to 511. Code 0 is
    // Key::Unknown and is refused too.
    const bool keyLike = e.type == Type::KeyDown || e.type == Type::KeyUp;
    if (keyLike && (e.code <= 0 || e.code >= kKeyCount)) return error = "key code out of range", std::nullopt;
    // Here 0 is a real value, PadAxis::LeftX, so the range is 0 to 5. Buttons likewise run from 0
    // to 14.
    if (e.type == Type::PadAxis && (e.code < 0 || e.code >= kPadAxisCount))
        return error = "pad axis out of range", std::nullopt;
    if ((e.type == Type::PadButtonDown || e.type == Type::PadButtonUp) && (e.code < 0 || e.code >= kPadButtonCount))
        return error = "pad button out of range", std::nullopt;
    return e;
}

}  // namespace eng
