/*
 * Once per frame, drains SDL's event queue to the subscribed handlers, doing nothing while SDL's
 * event subsystem is not initialised.
 */
#include "platform/app/sdl_events.h"

#include <SDL2/SDL.h>

#include "platform/app/facility.h"

namespace eng {

void SdlEventHub::deliver(const SDL_Event& e) {
    for (auto& h : handlers_)
        h(e);
}

void SdlEventHub::beginFrame(Engine& engine) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The quit event still reaches the handlers after this.
        if (e.type == SDL_QUIT) engine.quit();
        deliver(e);
    }
}

}  // namespace eng

FD_FACILITY("sdl-events", -100, [](eng::Engine& e, const eng::Options&) {
    e.addSystem(std::make_unique<eng::SdlEventHub>());
    return true;
})
