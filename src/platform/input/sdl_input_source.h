#pragma once
// The windowed input source: turns SDL keyboard, mouse, wheel, touch-finger, game
// controller and sensor events (from the engine's one SDL event pump) into InputEvents
// on the Input queue. Window coordinates (y down) become pixels from the bottom-left
// corner; SDL's finger ids become small numbers (the lowest free one). Opens every game
// controller and the first accelerometer. Installed only in windowed engines; owned by
// the engine, main thread only.
#include <SDL2/SDL.h>
#ifdef FLIPDRIVE_WEB
#include <emscripten/html5.h>
#endif

#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace eng {

class SdlInputSource final : public EngineSystem {
  public:
    /// Subscribes to the pump; with `openDevices`, initialises SDL's game-controller and
    /// sensor subsystems and opens the accelerometer (windowed engines). Without, it only
    /// translates events handed to the pump (tests of the windowed path).
    static SdlInputSource* install(Engine& engine, Input& input, bool openDevices = true);
    ~SdlInputSource() override;

    /// Translates one SDL event (public so a windowed test can feed events).
    void handle(const SDL_Event& e);
    /// Hands the latest rumble request of the frame to every open game controller.
    void endFrame(Engine&) override;

  private:
    explicit SdlInputSource(Input& input) : input_(input) {}
    Vec2 toBottomLeft(Uint32 windowId, float x, float y, bool normalised) const;
    int fingerFor(SDL_FingerID id, bool allocate);
#ifdef FLIPDRIVE_WEB
    static EM_BOOL onDeviceMotion(int, const EmscriptenDeviceMotionEvent* e, void* user);
#endif

    Input& input_;
    Uint32 initialised_ = 0;
    std::vector<SDL_GameController*> pads_;
    SDL_Sensor* accelerometer_ = nullptr;
    std::unordered_map<SDL_FingerID, int> fingers_;
    uint64_t rumbleSeen_ = 0;
};

}  // namespace eng
