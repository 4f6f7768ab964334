/*
 * Feeds hand-made SDL events to the engine's SdlEventHub and checks what the Input queries make of
 * them. SetUp() installs the input source on the fixture's engine, deliver() hands over one event,
 * and the result is read after stepFrames(). The tests cover both what must arrive and what must
 * be filtered out, such as key repeats and mouse events that SDL derives from touches.
 */
#include "platform/input/sdl_input_source.h"

#include <gtest/gtest.h>

#include "platform/app/sdl_events.h"
#include "support/engine_fixture.h"

namespace {

using eng::Input;

// The windowed path: SDL events handed to the pump reach the same input state. No window
// exists here, so positions have no height to flip against; finger positions are then 0.
class SdlInputSourceTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        // The base class comes first because the source is installed on the engine it sets up.
        EngineFixture::SetUp();
        ASSERT_NE(eng::SdlInputSource::install(engine(), *Input::of(engine()), false), nullptr);
    }
    void deliver(const SDL_Event& e) { eng::SdlEventHub::of(engine())->deliver(e); }
};

TEST_F(SdlInputSourceTest, KeysPadAndWheelArriveAndRepeatsAreIgnored) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    deliver(e);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // The largest value of SDL's signed 16-bit axis, which must read as a full 1.
    axis.caxis.value = 32767;
    deliver(axis);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    deliver(wheel);
    stepFrames(1);
    EXPECT_TRUE(Input::getButtonDown("Handbrake"));
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.f);
    EXPECT_NEAR(Input::getAxis("Mouse ScrollWheel"), 0.1f, 1e-6);
    // The same event is sent again with the repeat flag set and no key-up before it, as SDL does
    // for a held key.
    e.key.repeat = 1;
    deliver(e);
    stepFrames(1);
    EXPECT_FALSE(Input::getButtonDown("Handbrake")) << "a key repeat is no new press";
}

TEST_F(SdlInputSourceTest, FingersGetSmallIdsAndTheirMouseCopiesAreDropped) {
    auto finger = [&](Uint32 type, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        deliver(e);
    };
    // Small ids follow the order of arrival, not the size of SDL's ids: 90001 becomes 0 and 42
    // becomes 1.
    finger(SDL_FINGERDOWN, 90001);
    finger(SDL_FINGERDOWN, 42);
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    // SDL puts this id on mouse events it makes from touches, which is how they are told apart
    // from a real mouse.
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    deliver(copy);
    stepFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_FALSE(Input::getMouseButton(0))
        << "the mouse SDL makes of a finger is not a second pointer";
    finger(SDL_FINGERUP, 90001);
    // The first frame reports the touch as ended and the second removes it, which leaves one
    // finger before the next arrives.
    stepFrames(2);
    finger(SDL_FINGERDOWN, 5);
    stepFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // The new finger takes id 0 but stands at index 1, after the finger that stayed down.
    EXPECT_EQ(Input::getTouch(1).fingerId, 0) << "the lowest free id is reused";
}

}  // namespace
