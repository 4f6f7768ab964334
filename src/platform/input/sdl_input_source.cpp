/*
 * Translates SDL events into InputEvents on the Input queue. install() subscribes handle() to the
 * event hub and starts the subsystems; after that handle() turns an event into zero or more
 * pushes, with toBottomLeft() and fingerFor() converting positions and finger ids. endFrame() runs
 * the other way and passes rumble requests from Input to the open pads. In the web build tilt also
 * arrives through onDeviceMotion(), which bypasses handle().
 */
#include "platform/input/sdl_input_source.h"

#include <cmath>
#ifdef FLIPDRIVE_WEB
#include <emscripten.h>
#endif

#include <algorithm>

#include "platform/app/sdl_events.h"
#include "platform/core/log.h"

namespace eng {

// Returns null, with nothing created, when the engine has no event hub. The engine owns the
// source; the returned pointer does not.
SdlInputSource* SdlInputSource::install(Engine& engine, Input& input, bool openDevices) {
    auto* hub = SdlEventHub::of(engine);
    if (!hub) return nullptr;
    auto own = std::unique_ptr<SdlInputSource>(new SdlInputSource(input));
    SdlInputSource& src = engine.addSystem(std::move(own));
    SdlInputSource* p = &src;
    // The subscription holds a raw pointer, so the source must still exist whenever the hub
    // delivers an event.
    hub->subscribe([p](const SDL_Event& e) { p->handle(e); });

    if (!openDevices) return p;
    for (Uint32 flag :
         {Uint32(SDL_INIT_EVENTS), Uint32(SDL_INIT_GAMECONTROLLER), Uint32(SDL_INIT_SENSOR)}) {
        // A subsystem that already runs was started elsewhere. Only those started here go into
        // initialised_, so the destructor quits no one else's.
        if (SDL_WasInit(flag)) continue;
        if (SDL_InitSubSystem(flag) == 0)
            src.initialised_ |= flag;
        else
            log::warn("input: SDL subsystem {:#x} unavailable: {}", flag, SDL_GetError());
    }
    // Game controllers arrive as CONTROLLERDEVICEADDED events, also for pads plugged in
    // before start, so opening happens in handle().
#ifdef FLIPDRIVE_WEB
    // SDL has no sensors in the browser: the page's motion events give the acceleration.
    emscripten_set_devicemotion_callback(&input, EM_TRUE, &SdlInputSource::onDeviceMotion);
#endif
    if (SDL_WasInit(SDL_INIT_SENSOR)) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            src.accelerometer_ = SDL_SensorOpen(i);
            // A sensor that fails to open is passed over and the next one tried; the first that
            // opens ends the search.
            if (src.accelerometer_) {
                input.setHasSensor(true);
                log::info("input: accelerometer \"{}\"", SDL_SensorGetDeviceName(i));
                break;
            }
        }
    }
    return p;
}

#ifdef FLIPDRIVE_WEB
// The browser calls this outside the SDL pump. `user` is the Input given to install(), not the
// source.
EM_BOOL SdlInputSource::onDeviceMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    auto& input = *static_cast<Input*>(user);
    // A browser without the sensor sends missing values (NaN; this emscripten leaves the
    // event's supportedFields unset, so the values themselves tell).
    if (!std::isfinite(e->accelerationIncludingGravityX) ||
        !std::isfinite(e->accelerationIncludingGravityY) ||
        !std::isfinite(e->accelerationIncludingGravityZ))
        return EM_FALSE;
    // The browser reports m/s² in the device's frame with the reaction to gravity (flat: +9.8
    // on z), like SDL; the game reads g in the screen's frame with gravity itself. A phone
    // held in landscape has its screen turned by the orientation angle against the device.
    const double a = glm::radians(double(EM_ASM_INT({
        return (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    })));
    const double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY;
    // Turns the reading about z by the screen angle. At 90 degrees sx = y and sy = -x, so (9.8, 0)
    // becomes (0, -9.8), and the push below makes that a tilt of about (0, 1).
    const double sx = x * std::cos(a) + y * std::sin(a), sy = -x * std::sin(a) + y * std::cos(a);
    // Set here and not at registration, because only a finite reading shows that the device has a
    // sensor.
    input.setHasSensor(true);
    input.push(InputEvent::tilt(Vec3(float(-sx), float(-sy), float(-e->accelerationIncludingGravityZ)) /
                                SDL_STANDARD_GRAVITY));
    return EM_FALSE;
}
#endif

void SdlInputSource::endFrame(Engine&) {
    const Input::Rumble& r = input_.lastRumble();
    // An unchanged count means this request was already handed out; without the check the same
    // rumble would restart every frame.
    if (r.count == rumbleSeen_) return;
    // Marked as seen even when no pad is open, so a pad plugged in later does not get an old
    // request.
    rumbleSeen_ = r.count;
    // SDL takes 16-bit strengths and milliseconds: low 0.5 becomes 32767 and 0.25 seconds becomes
    // 250. Strengths must lie in 0 to 1 to fit.
    for (SDL_GameController* c : pads_)
        SDL_GameControllerRumble(c, Uint16(r.low * 0xFFFF), Uint16(r.high * 0xFFFF),
                                 Uint32(r.seconds * 1000));
#ifdef FLIPDRIVE_WEB
    // A phone's browser has the device's own vibration.
    emscripten_vibrate(int(r.seconds * 1000));
#endif
}

SdlInputSource::~SdlInputSource() {
    for (SDL_GameController* c : pads_)
        SDL_GameControllerClose(c);
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    // Comes last, since the pads and the sensor must be closed while their subsystems still run.
    if (initialised_) SDL_QuitSubSystem(initialised_);
}

Vec2 SdlInputSource::toBottomLeft(Uint32 windowId, float x, float y, bool normalised) const {
    // When the id names no window, the one with mouse or keyboard focus stands in. With none at
    // all the sizes stay 0: a normalised point gives (0, 0) and any other gives (x, -y).
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    int width = 0, height = 0, pixelsWide = 0, pixelsHigh = 0;
    if (w) {
        SDL_GetWindowSize(w, &width, &height);
        SDL_GL_GetDrawableSize(w, &pixelsWide, &pixelsHigh);
    }
    // Without a drawable size the window size is used, which makes the scale below 1.
    if (pixelsWide <= 0 || pixelsHigh <= 0) pixelsWide = width, pixelsHigh = height;
    if (normalised) return {x * float(pixelsWide), (1 - y) * float(pixelsHigh)};
    // Mouse events come in window points; on a high-density screen a point is several
    // pixels, and the game works in pixels.
    const float sx = width > 0 ? float(pixelsWide) / float(width) : 1.f;
    const float sy = height > 0 ? float(pixelsHigh) / float(height) : 1.f;
    // In an 800x600 window with a 1600x1200 drawable, the point (100, 50) becomes (200, 1100).
    return {x * sx, float(pixelsHigh) - y * sy};
}

// Gives the small number of an SDL finger. An unknown finger gets one only with `allocate`;
// otherwise the result is -1 and handle() drops the event.
int SdlInputSource::fingerFor(SDL_FingerID id, bool allocate) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int n = 0;
    // Finds the lowest number not in use: with 0 and 2 taken it stops at 1.
    while (std::any_of(fingers_.begin(), fingers_.end(), [n](auto& kv) { return kv.second == n; }))
        ++n;
    fingers_[id] = n;
    return n;
}

void SdlInputSource::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return;
            // The scancode is cast directly, so the values of Key must follow SDL's scancodes.
            input_.push(InputEvent::key(Key(int(e.key.keysym.scancode)), e.type == SDL_KEYDOWN));
            return;
        case SDL_MOUSEMOTION: {
            // Fingers also arrive as touch events; the mouse copies SDL makes of them would
            // merge two pointers into one.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            const Vec2 p =
                toBottomLeft(e.motion.windowID, float(e.motion.x), float(e.motion.y), false);
            // Both ends go through the same conversion, so the delta is scaled and flipped too: at
            // two pixels a point, a relative motion of (3, 4) becomes (6, -8).
            const Vec2 before = toBottomLeft(e.motion.windowID, float(e.motion.x - e.motion.xrel),
                                             float(e.motion.y - e.motion.yrel), false);
            input_.push(InputEvent::mouseMove(p, p - before));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            // SDL numbers the middle button before the right one; here right is 1 and middle is 2,
            // so the mapping is spelled out. Other buttons stay at -1 and are dropped.
            int b = -1;
            if (e.button.button == SDL_BUTTON_LEFT)
                b = 0;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                b = 1;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                b = 2;
            else if (e.button.button == SDL_BUTTON_X1)
                b = 3;
            else if (e.button.button == SDL_BUTTON_X2)
                b = 4;
            if (b < 0) return;
            const Vec2 p =
                toBottomLeft(e.button.windowID, float(e.button.x), float(e.button.y), false);
            // Puts the pointer where the click happened before the button changes. The delta is
            // zero because this is no motion of its own.
            input_.push(InputEvent::mouseMove(p, {0, 0}));
            input_.push(InputEvent::mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN));
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            float y = e.wheel.preciseY;
            // A flipped wheel reports its values reversed; negating them gives one direction for
            // both settings.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            input_.push(InputEvent::wheel(y));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches that SDL makes up from the mouse are skipped, as the mouse events already
            // cover them.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const int id = fingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return;
            const Vec2 p = toBottomLeft(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
            using T = InputEvent::Type;
            const T t = e.type == SDL_FINGERDOWN ? T::TouchBegin
                        : e.type == SDL_FINGERUP ? T::TouchEnd
                                                 : T::TouchMove;
            if (t == T::TouchEnd) {
                // The lift may be at a new position, so it goes out as a move before the end.
                input_.push(InputEvent::touch(T::TouchMove, id, p));
                // Frees the number for the next finger; `id` was read above, so the end event
                // still carries it.
                fingers_.erase(e.tfinger.fingerId);
            }
            input_.push(InputEvent::touch(t, id, p));
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index in this event but an instance id in the removal event,
            // which is why removal compares joystick instance ids.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (c) {
                pads_.push_back(c);
                log::info("input: game pad \"{}\"",
                          SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != e.cdevice.which)
                    continue;
                SDL_GameControllerClose(*it);
                pads_.erase(it);
                // A pad pulled out mid-press must not leave the throttle held.
                for (int a = 0; a < kPadAxisCount; ++a)
                    input_.push(InputEvent::padAxis(PadAxis(a), 0));
                for (int b = 0; b < kPadButtonCount; ++b)
                    input_.push(InputEvent::padButton(PadButton(b), false));
                // erase() has invalidated the iterator, so the loop must stop here.
                break;
            }
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis >= kPadAxisCount) return;
            // The raw range is -32768 to 32767. Separate divisors make both ends exactly -1 and 1
            // and keep 0 at 0.
            const float v = e.caxis.value >= 0 ? float(e.caxis.value) / 32767.f
                                               : float(e.caxis.value) / 32768.f;
            input_.push(InputEvent::padAxis(PadAxis(e.caxis.axis), v));
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button >= kPadButtonCount) return;
            input_.push(InputEvent::padButton(PadButton(e.cbutton.button),
                                              e.type == SDL_CONTROLLERBUTTONDOWN));
            return;
        case SDL_SENSORUPDATE: {
            // Other sensors can send updates too; only the accelerometer opened in install()
            // counts as tilt.
            if (!accelerometer_ || e.sensor.which != SDL_SensorGetInstanceID(accelerometer_))
                return;
            // SDL reports m/s² with the reaction to gravity (flat: +9.8 on z); the game reads
            // g with gravity itself (flat: −1 on z).
            const float* d = e.sensor.data;
            input_.push(InputEvent::tilt(Vec3(-d[0], -d[1], -d[2]) / SDL_STANDARD_GRAVITY));
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                InputEvent lost;
                lost.type = InputEvent::Type::FocusLost;
                input_.push(lost);
            }
            return;
        default:
            return;
    }
}

}  // namespace eng
