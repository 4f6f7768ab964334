#pragma once
// A test car on the headless engine with the real physics: a 1200 kg body with four
// wheels (FL, FR, RL, RR in that list order), Health, CarInput, TouchInput and CarSystem,
// over a large flat ground. Designer values of the car can be overridden per test.
#include <string>

#include "platform/core/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "support/engine_fixture.h"
#include "vehicle/car_input.h"
#include "vehicle/car_system.h"
#include "vehicle/touch_input.h"

namespace test {

struct CarSpec {
    /// Extra CarSystem fields as JSON members ("\"MaxSpeed\": 120, ...").
    std::string carFields;
    /// Gears as a JSON list.
    std::string gears =
        R"([{"GearNumber":1,"MinimumSpeed":0,"MaximumSpeed":20},
            {"GearNumber":2,"MinimumSpeed":15,"MaximumSpeed":40},
            {"GearNumber":3,"MinimumSpeed":35,"MaximumSpeed":60},
            {"GearNumber":4,"MinimumSpeed":55,"MaximumSpeed":80}])";
    bool ground = true;
    bool gravity = true;
    float height = 0.75f;  ///< start height of the body's origin
    /// Extra objects appended to the scene (JSON nodes, comma-led).
    std::string extraObjects;
    /// Extra components of the car object (JSON objects, comma-led).
    std::string carComponents;
    /// Fields of the Health component as JSON members.
    std::string healthFields;
    /// Extra children of the car object (JSON nodes, comma-led).
    std::string carChildren;
};

std::string carSceneJson(const CarSpec& spec = {});

class CarFixture : public EngineFixture {
  protected:
    /// Loads the test car scene (after any save files the test wrote).
    void loadCar(const CarSpec& spec = {});

    game::CarSystem& car() { return *car_; }
    game::CarInput& input() { return *input_; }
    game::TouchInput& touch() { return *touch_; }
    eng::Rigidbody& body() { return *body_; }
    /// 0 FL, 1 FR, 2 RL, 3 RR.
    eng::WheelCollider& wheel(int i) { return *car_->Wheels.at(size_t(i)); }
    eng::ScriptedInput& script() { return *script_; }

    /// The float speed (m/s) whose kph the controller computes as exactly `kph`.
    static float speedForKph(float kph);
    /// Sets the body moving straight ahead at `kph` (gravity off keeps it there).
    void setSpeedKph(float kph);
    /// One frame of exactly one physics step (0.02 s).
    void physicsFrame() { engine().step(0.02); }

    game::CarSystem* car_ = nullptr;
    game::CarInput* input_ = nullptr;
    game::TouchInput* touch_ = nullptr;
    eng::Rigidbody* body_ = nullptr;
    std::unique_ptr<eng::ScriptedInput> script_;
};

}  // namespace test
