#pragma once
// The shipped TestTrack scene with one of the shipped cars in it, on the headless engine,
// with scripted input for the driver.
#include <memory>

#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"
#include "vehicle/car_system.h"

namespace test {

class TestTrackFixture : public EngineFixture {
  protected:
    /// Loads TestTrack with car `n` of assets/cars.json; fails the test on any error.
    void loadWithCar(int n);

    eng::GameObject* player = nullptr;
    game::CarSystem* car = nullptr;
    eng::Rigidbody* body = nullptr;
    std::unique_ptr<eng::ScriptedInput> input;
};

}  // namespace test
