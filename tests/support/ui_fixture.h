#pragma once
// The headless engine with the user interface at hand: the UI system, its event system
// and shortcuts to press, move and release pointers and step the frame that delivers
// them. The screen is 1920×1080 px unless a test sets another.
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace test {

class UiFixture : public EngineFixture {
  protected:
    eng::UiSystem& ui() { return *eng::UiSystem::of(engine()); }
    eng::EventSystem& events() { return ui().events(); }

    /// Queues and delivers (one frame) a press, a move or a release.
    void down(int id, eng::Vec2 p) { events().pointerDown(id, p), stepFrames(1); }
    void move(int id, eng::Vec2 p) { events().pointerMove(id, p), stepFrames(1); }
    void up(int id, eng::Vec2 p) { events().pointerUp(id, p), stepFrames(1); }
    void click(int id, eng::Vec2 p) { down(id, p), up(id, p); }

    /// The screen rectangle of an object's RectTransform after a layout pass.
    eng::Rect screenRect(const std::string& path) {
        ui().layout();
        eng::GameObject* g = find(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? g->getComponent<eng::RectTransform>()->screenRect() : eng::Rect{};
    }
    template <class T>
    T& get(const std::string& path) {
        eng::GameObject* g = find(path);
        if (!g) ADD_FAILURE() << "no object " << path;
        T* c = g ? g->getComponent<T>() : nullptr;
        if (!c) {
            ADD_FAILURE() << "no component on " << path;
            std::abort();
        }
        return *c;
    }
};

}  // namespace test
