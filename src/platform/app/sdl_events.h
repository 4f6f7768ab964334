#pragma once
// The one SDL event pump of the process. In phase 1 of every frame it drains SDL's queue
// (when SDL has been initialised by a windowed facility) and hands each event to the
// subscribers in the order they subscribed: the window takes window events, input takes
// keys, mouse, touch, game pads and sensors. Headless engines never initialise SDL, so
// the pump stays silent and the scripted input source drives the same state instead.
#include <SDL2/SDL_events.h>

#include <functional>
#include <vector>

#include "platform/core/engine.h"

namespace eng {

class SdlEventHub final : public EngineSystem {
  public:
    using Handler = std::function<void(const SDL_Event&)>;
    static SdlEventHub* of(Engine& e) { return e.system<SdlEventHub>(); }

    /// Handlers live as long as the engine; a facility subscribes once when installed.
    void subscribe(Handler h) { handlers_.push_back(std::move(h)); }
    /// Delivers one event as if SDL had queued it (tests of windowed paths).
    void deliver(const SDL_Event& e);

    int order() const override { return -1000; }
    void beginFrame(Engine&) override;

  private:
    std::vector<Handler> handlers_;
};

}  // namespace eng
