#pragma once
// The 1,200 kg four-wheel test body of the physics tests, as a scene JSON node, and
// helpers to drive it.
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace test {

struct CarSetup {
    float x = 0, y = 0.05f, z = 0;
    float pitch = 0, yaw = 0, roll = 0;  // degrees
};

/// A scene document: the car named "Car" and a flat static ground whose top is at y = 0
/// (or `groundJson` instead, a node list without the surrounding brackets).
inline std::string carScene(const CarSetup& s = {}, const std::string& groundJson = "") {
    const std::string ground = groundJson.empty() ? R"({"name": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [400, 1, 4000]}]})"
                                                  : groundJson;
    auto wheel = [](const char* name, float x, float z) {
        return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
               ", 0.45, " + std::to_string(z) +
               R"(], "components": [{"type": "WheelCollider", "mass": 20, "radius": 0.35,
                   "suspensionDistance": 0.2,
                   "suspensionSpring": {"spring": 35000, "damper": 4500, "targetPosition": 0.5}}]})";
    };
    return R"({"objects": [)" + ground + R"(,
      {"name": "Car", "position": [)" +
           std::to_string(s.x) + ", " + std::to_string(s.y) + ", " + std::to_string(s.z) +
           R"(], "rotation": [)" + std::to_string(s.pitch) + ", " + std::to_string(s.yaw) + ", " +
           std::to_string(s.roll) + R"(],
       "components": [
         {"type": "Rigidbody", "mass": 1200, "centerOfMass": [0, 0.5, 0], "angularDrag": 0.05},
         {"type": "BoxCollider", "size": [1.7, 0.6, 4.0], "center": [0, 0.8, 0]}],
       "children": [)" +
           wheel("FL", -0.8f, 1.35f) + "," + wheel("FR", 0.8f, 1.35f) + "," +
           wheel("RL", -0.8f, -1.35f) + "," + wheel("RR", 0.8f, -1.35f) + R"(]}]})";
}

struct Car {
    eng::GameObject* object = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::WheelCollider* wheels[4] = {};  // FL, FR, RL, RR

    explicit Car(eng::Engine& e) {
        object = e.find("Car");
        if (!object) return;
        body = object->getComponent<eng::Rigidbody>();
        const char* names[4] = {"Car/FL", "Car/FR", "Car/RL", "Car/RR"};
        for (int i = 0; i < 4; ++i)
            if (eng::GameObject* w = e.find(names[i]))
                wheels[i] = w->getComponent<eng::WheelCollider>();
    }
    bool ok() const { return body && wheels[0] && wheels[1] && wheels[2] && wheels[3]; }
    void setMotor(float rear, float front = 0) {
        wheels[0]->motorTorque = wheels[1]->motorTorque = front;
        wheels[2]->motorTorque = wheels[3]->motorTorque = rear;
    }
    void setBrake(float torque) {
        for (auto* w : wheels)
            w->brakeTorque = torque;
    }
    void setSteer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
    eng::Vec3 position() const { return object->transform().position(); }
    eng::Quat rotation() const { return object->transform().rotation(); }
    /// Speed along the car's forward axis, m/s.
    float forwardSpeed() const { return glm::dot(body->velocity(), object->transform().forward()); }
};

}  // namespace test
