/*
 * Writes the scene of a test car as JSON text from a CarSpec, loads it and keeps pointers to the
 * car's components for the tests. Speeds are set through a conversion that makes the km/h value
 * come out exact, so tests can stand right on a limit.
 */
#include "vehicle/car_fixture.h"

#include <cmath>

#include <fmt/format.h>

namespace test {

std::string carSceneJson(const CarSpec& s) {
    // This text is a format string, so its literal braces are doubled.
    const std::string wheel = R"({{"name": "{0}", "position": [{1}, 0, {2}],
        "components": [{{"type": "WheelCollider", "radius": 0.34, "mass": 20,
                         "suspensionDistance": 0.2,
                         "suspensionSpring": {{"spring": 40000, "damper": 4000, "targetPosition": 0.5}}}}],
        "children": [{{"name": "Model {0}"}}]}})";
    std::string wheels;
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    const float xs[4] = {-0.8f, 0.8f, -0.8f, 0.8f};
    const float zs[4] = {1.3f, 1.3f, -1.3f, -1.3f};
    for (int i = 0; i < 4; ++i) {
        if (i) wheels += ",";
        wheels += fmt::format(fmt::runtime(wheel), names[i], xs[i], zs[i]);
    }
    std::string ground;
    // Inserted as an argument and not parsed for placeholders, so the braces stay single here. The
    // trailing comma joins it to the Player node.
    if (s.ground)
        ground = R"({"name": "Ground", "tag": "Road", "position": [0, -0.5, 0],
                     "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},)";
    // carFields follow the built-in CarSystem fields, so an overridden name such as DriftPower
    // stands twice in the object, and the tests count on the later one being taken.
    return fmt::format(fmt::runtime(R"({{"objects": [{0}
        {{"name": "Player", "tag": "Player", "position": [0, {1}, 0],
          "components": [
            {{"type": "Rigidbody", "mass": 1200, "useGravity": {2}}},
            {{"type": "BoxCollider", "size": [1.7, 0.5, 4.0], "center": [0, 0.35, 0]}},
            {{"type": "Health"{7}}},
            {{"type": "TouchInput"}},
            {{"type": "CarInput", "carSystem": "#Player"}},
            {{"type": "CarSystem", "carInput": "#Player", "health": "#Player",
              "Wheels": ["#Player/FL", "#Player/FR", "#Player/RL", "#Player/RR"],
              "CenterOfMass": [0, 0.1, 0], "MaxSpeed": 100, "GearChangeSpeed": 0.2,
              "lowSpeedAngle": 30, "highSpeedAngle": 10, "DriftPower": 8,
              "Gears": {3}{4}}}{8}],
          "children": [{5}{9}]}}{6}]}})"),
                       ground, s.height, s.gravity ? "true" : "false", s.gears,
                       s.carFields.empty() ? "" : ", " + s.carFields, wheels, s.extraObjects,
                       s.healthFields.empty() ? "" : ", " + s.healthFields, s.carComponents,
                       s.carChildren);
}

void CarFixture::loadCar(const CarSpec& spec) {
    auto report = loadSceneText(carSceneJson(spec), "CarTest");
    ASSERT_EQ(report.errors, 0);
    eng::GameObject* player = find("Player");
    ASSERT_NE(player, nullptr);
    car_ = player->getComponent<game::CarSystem>();
    input_ = player->getComponent<game::CarInput>();
    touch_ = player->getComponent<game::TouchInput>();
    body_ = player->getComponent<eng::Rigidbody>();
    ASSERT_TRUE(car_ && input_ && touch_ && body_);
    script_ = std::make_unique<eng::ScriptedInput>(engine());
}

float CarFixture::speedForKph(float kph) {
    // The division rounds, so multiplying back by 3.6f can miss kph by a float step. The walk
    // moves up when the product is too small and down when it is too large, for at most 64 steps.
    float v = kph / 3.6f;
    // Walk a few floats either way until the controller's product lands on the value.
    for (int i = 0; i < 64 && v * 3.6f != kph; ++i)
        v = std::nextafter(v, v * 3.6f < kph ? 1e9f : 0.0f);
    return v;
}

void CarFixture::setSpeedKph(float kph) {
    // Straight ahead is +z, the side on which the front wheels sit.
    body().setVelocity({0, 0, speedForKph(kph)});
}

}  // namespace test
