#include "vehicle/autopilot.h"

#include <algorithm>
#include <cmath>

#include "content/track_builder.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(Autopilot, lookAhead, lookAheadTime, speedFactor, yawDamping)

Autopilot::Autopilot() = default;
Autopilot::~Autopilot() = default;

void Autopilot::onStart() {
    input_ = std::make_unique<eng::ScriptedInput>(engine());
    track_ = engine().findFirst<content::TrackBuilder>();
    car_ = engine().findFirst<CarSystem>();
    if (car_) body_ = car_->gameObject().getComponent<eng::Rigidbody>();
    if (car_) {
        // The distance between the front and the rear axle, from the wheels' places.
        float front = -1e9f, rear = 1e9f;
        for (auto& w : car_->Wheels)
            if (w) {
                const float z =
                    car_->transform().inverseTransformPoint(w->transform().position()).z;
                front = std::max(front, z);
                rear = std::min(rear, z);
            }
        if (front > rear) wheelbase_ = front - rear;
    }
}

float Autopilot::progress() const {
    if (!track_ || track_->plan().line.empty()) return 0;
    return track_->plan().line[std::min(index_, track_->plan().line.size() - 1)].s;
}

bool Autopilot::pastFinish() const {
    return track_ && progress() > track_->plan().finishS + 1;
}

void Autopilot::onFrame() {
    if (!input_ || !track_ || !car_ || !body_ || track_->plan().line.empty()) return;
    steerAndDrive();
}

void Autopilot::steerAndDrive() {
    const auto& line = track_->plan().line;
    eng::Transform& car = car_->transform();
    const eng::Vec3 pos = car.position();
    auto routeAt = [&](size_t i) {
        const auto& s = line[i];
        return track_->toWorld(s.p + s.right() * s.lane);
    };

    // The nearest point, searched a little behind and further ahead of the last one, so a
    // course that crosses itself does not pull the driver onto the other pass.
    const size_t from = index_ > 8 ? index_ - 8 : 0;
    const size_t to = std::min(line.size(), index_ + 60);
    float best = 1e18f;
    size_t bestI = index_;
    for (size_t i = from; i < to; ++i) {
        const eng::Vec3 d = routeAt(i) - pos;
        const float d2 = glm::dot(d, d);
        if (d2 < best) best = d2, bestI = i;
    }
    index_ = bestI;

    const eng::Vec3 vel = body_->velocity();
    const float speed = glm::dot(vel, car.forward());
    const float ahead = lookAhead + lookAheadTime * std::max(0.0f, speed);
    size_t target = index_;
    while (target + 1 < line.size() && line[target].s - line[index_].s < ahead)
        ++target;
    const eng::Vec3 local = car.inverseTransformPoint(routeAt(target));

    bool grounded = false;
    for (auto& w : car_->Wheels)
        if (w && w->isGrounded()) grounded = true;

    const float t = car_->MaxSpeed > 0 ? std::clamp(car_->kph / car_->MaxSpeed, 0.0f, 1.0f)
                                       : 1.0f;
    const float range = car_->lowSpeedAngle + (car_->highSpeedAngle - car_->lowSpeedAngle) * t;
    float angle = 0;
    if (line[index_].loop) {
        // In a loop the line ahead curls over the car, so a point far ahead says little
        // about where to steer: hold the line by its heading and the car's offset from it.
        const eng::Vec3 near = car.inverseTransformPoint(routeAt(index_));
        const eng::Vec3 along =
            glm::inverse(car.rotation()) * track_->transform().transformDirection(line[index_].t);
        angle = glm::degrees(std::atan2(along.x, along.z) +
                             std::atan(1.5f * near.x / (std::abs(speed) + 1)));
    } else {
        // Pure pursuit: the arc through the target point, as a steer angle. Damped by the
        // yaw rate: when the car turns faster than the arc asks (the tail steps out), the
        // steering eases off or counters.
        const float d2 = local.x * local.x + local.z * local.z;
        if (d2 > 0.01f) {
            const float curvature = 2 * local.x / d2;
            const float yawRate = glm::dot(body_->angularVelocity(), car.up());
            angle = glm::degrees(std::atan(curvature * wheelbase_)) +
                    yawDamping * (speed * curvature - yawRate);
        }
    }
    float steer = range > 0.1f ? std::clamp(angle / range, -1.0f, 1.0f) : 0.0f;
    if (!grounded) steer = 0;

    // Speed: the target a little ahead (the car needs a moment to answer).
    size_t soon = index_;
    while (soon + 1 < line.size() && line[soon].s - line[index_].s < 3 + 0.3f * speed)
        ++soon;
    float want = std::min(line[index_].speed, line[soon].speed) * speedFactor;
    want_ = want;
    float vertical = 0;
    bool handbrake = false;
    if (pastFinish() || want <= 0.01f) {
        vertical = speed > 1 ? -1.0f : 0.0f;
        handbrake = true;
    } else {
        const float error = want - speed;
        vertical = std::clamp(0.3f + 0.6f * error, -1.0f, 1.0f);
        if (vertical < 0 && error > -1.5f) vertical = 0;  // let it roll down a little first
        if (!grounded) vertical = std::max(vertical, 0.0f);
    }

    if (steer != lastHorizontal_) input_->setAxisRaw("Horizontal", steer);
    if (vertical != lastVertical_) input_->setAxisRaw("Vertical", vertical);
    if (handbrake != handbrake_) {
        if (handbrake)
            input_->buttonDown("Handbrake");
        else
            input_->buttonUp("Handbrake");
    }
    lastHorizontal_ = steer;
    lastVertical_ = vertical;
    handbrake_ = handbrake;
}

}  // namespace game
