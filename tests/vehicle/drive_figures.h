#pragma once
// Driving runs on TestTrack shared by the driving checks and the car benchmarks: coasting
// onto the big ramp, a steering tap at speed, braking from 100 km/h and a drop. Each run
// places the car, drives it with scripted input through the real engine and reports what
// a player would notice (speed lost, yaw, body scraping the road, distances).
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle/car_system.h"

namespace test {

/// Counts contact steps of the car's own body colliders with anything tagged "Road".
class BodyScrapeCounter final : public eng::Component {
  public:
    int steps = 0;
    void onContactBegin(const eng::Contact& c) override { note(c); }
    void onContactStay(const eng::Contact& c) override { note(c); }

  private:
    void note(const eng::Contact& c) {
        if (c.otherObject && c.otherObject->compareTag("Road")) ++steps;
    }
};

struct DriveCar {
    eng::Engine& engine;
    eng::GameObject& player;
    game::CarSystem& car;
    eng::Rigidbody& body;
    eng::ScriptedInput& input;

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(0.02);
    }
    float forwardSpeed() const { return glm::dot(body.velocity(), player.transform().forward()); }
    float headingDeg() const {
        const eng::Vec3 f = player.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    /// Angle between the heading and the direction of travel, degrees.
    float slipDeg() const {
        const eng::Vec3 v = body.velocity();
        const eng::Vec3 f = player.transform().forward();
        const float hv = std::sqrt(v.x * v.x + v.z * v.z), hf = std::sqrt(f.x * f.x + f.z * f.z);
        if (hv < 1 || hf < 1e-3f) return 0;
        const float c = (v.x * f.x + v.z * f.z) / (hv * hf);
        return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
    }
    bool allWheelsGrounded() const {
        for (const auto& w : car.Wheels)
            if (w && !w->isGrounded()) return false;
        return true;
    }
    bool anyWheelGrounded() const {
        for (const auto& w : car.Wheels)
            if (w && w->isGrounded()) return true;
        return false;
    }
    /// Places the car at rest, lets it settle, then sets it rolling straight ahead at `kph`
    /// with its wheels turning to match.
    void launch(const eng::Vec3& at, float kph) {
        input.setAxisRaw("Vertical", 0).setAxisRaw("Horizontal", 0);
        player.transform().setPositionAndRotation(at, eng::identityQuat());
        body.setVelocity(eng::Vec3(0));
        body.setAngularVelocity(eng::Vec3(0));
        step(50);
        const float v = kph / 3.6f;
        body.setVelocity(player.transform().forward() * v);
        for (const auto& w : car.Wheels)
            if (w) w->setRpm(v / w->radius * 60.0f / 6.2831853f);
    }
};

struct RampRun {
    float approachKph = 0, takeOffKph = 0, lostKph = 0;
    float peakYawDeg = 0;        ///< largest heading change from the approach to 2 s after landing
    bool landedUpright = false;  ///< on its wheels, upright and straight 2 s after landing
    int bodyScrapes = 0;         ///< steps in which a body collider touched the road
    float peakSuspensionN = 0;
};

/// Coasts onto TestTrack's big ramp (its foot at z = 220, 12 m long, 2.2 m high) at `kph`.
inline RampRun rampRun(DriveCar& d, float kph) {
    RampRun r;
    auto* counter = d.player.getComponent<BodyScrapeCounter>();
    if (!counter) counter = &d.player.addComponent<BodyScrapeCounter>();
    d.launch({-44.5f, 0.3f, 205}, kph);
    counter->steps = 0;
    const float heading0 = d.headingDeg();
    bool onRamp = false, airborne = false, landed = false;
    int afterLanding = 0;
    for (int i = 0; i < 50 * 8 && afterLanding < 100; ++i) {
        const float z = d.player.transform().position().z;
        if (z < 219) r.approachKph = d.forwardSpeed() * 3.6f;
        if (z > 220) onRamp = true;
        d.step();
        for (const auto& w : d.car.Wheels) {
            eng::WheelHit h;
            if (w && w->getGroundHit(h)) r.peakSuspensionN = std::max(r.peakSuspensionN, h.force);
        }
        if (onRamp && !airborne && !d.anyWheelGrounded()) {
            airborne = true;
            r.takeOffKph = glm::length(d.body.velocity()) * 3.6f;
        }
        if (airborne && !landed && d.anyWheelGrounded()) landed = true;
        if (landed) ++afterLanding;
        float yaw = std::abs(d.headingDeg() - heading0);
        if (yaw > 180) yaw = 360 - yaw;
        r.peakYawDeg = std::max(r.peakYawDeg, yaw);
    }
    r.lostKph = r.approachKph - r.takeOffKph;
    r.bodyScrapes = counter->steps;
    r.landedUpright = landed && d.allWheelsGrounded() && d.player.transform().up().y > 0.95f;
    return r;
}

/// Largest body slip, degrees, after a 0.3 s full steering tap at `kph` on the long straight
/// (throttle held to keep the speed), over the 3 s that follow.
inline float steeringTapSlip(DriveCar& d, float kph) {
    d.player.transform().setPositionAndRotation({-39, 0.3f, -590}, eng::identityQuat());
    d.step(50);
    d.input.setAxisRaw("Vertical", 1);
    for (int i = 0; i < 50 * 60 && d.car.kph < kph; ++i)
        d.step();
    d.input.setAxisRaw("Horizontal", 1);
    float peak = 0;
    for (int i = 0; i < 15; ++i) {
        d.step();
        peak = std::max(peak, d.slipDeg());
    }
    d.input.setAxisRaw("Horizontal", 0);
    for (int i = 0; i < 150; ++i) {
        d.step();
        peak = std::max(peak, d.slipDeg());
    }
    return peak;
}

/// Steps in which the body touched the road after a level drop from `metres` (wheels'
/// lowest point above the road) onto the long straight, over 3 s.
inline int dropScrapes(DriveCar& d, float metres) {
    auto* counter = d.player.getComponent<BodyScrapeCounter>();
    if (!counter) counter = &d.player.addComponent<BodyScrapeCounter>();
    d.player.transform().setPositionAndRotation({-39, metres + 0.1f, -500}, eng::identityQuat());
    d.body.setVelocity(eng::Vec3(0));
    d.body.setAngularVelocity(eng::Vec3(0));
    counter->steps = 0;
    d.step(150);
    return counter->steps;
}

/// Metres from 100 km/h to a stop, keyboard brake held, on the long straight.
inline float brakingDistance(DriveCar& d) {
    d.player.transform().setPositionAndRotation({-39, 0.3f, -590}, eng::identityQuat());
    d.step(50);
    d.input.setAxisRaw("Vertical", 1);
    for (int i = 0; i < 50 * 60 && d.car.kph < 100; ++i)
        d.step();
    d.input.setAxisRaw("Vertical", -1);
    const eng::Vec3 from = d.player.transform().position();
    for (int i = 0; i < 50 * 20 && d.forwardSpeed() > 0.05f; ++i)
        d.step();
    d.input.setAxisRaw("Vertical", 0);
    return glm::distance(from, d.player.transform().position());
}

}  // namespace test
