/*
 * Puts one of the car templates into the TestTrack scene, loads the result and looks up the
 * player's parts.
 */
#include "support/test_track_fixture.h"

#include "platform/data/resources.h"
#include "vehicle/car_choice.h"

namespace test {

// A failed ASSERT leaves only this function, so the caller goes on, possibly with null pointers,
// unless it checks for the failure.
void TestTrackFixture::loadWithCar(int n) {
    auto cars = game::CarChoice::templates();
    ASSERT_TRUE(cars) << cars.error();
    auto doc = eng::Resources::json("scenes/TestTrack.json");
    ASSERT_TRUE(doc) << doc.error();
    auto patched = game::CarChoice::withCar(*doc.value(), cars.value().at(size_t(n)));
    ASSERT_TRUE(patched) << patched.error();
    ASSERT_EQ(loadSceneText(patched.value().dump(), "TestTrack").errors, 0);
    player = find("Player");
    ASSERT_NE(player, nullptr);
    car = player->getComponent<game::CarSystem>();
    body = player->getComponent<eng::Rigidbody>();
    ASSERT_TRUE(car && body);
    input = std::make_unique<eng::ScriptedInput>(engine());
}

}  // namespace test
