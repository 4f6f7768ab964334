/*
 * Moves an object along its waypoints by spending a distance budget each frame, then turns its
 * heading towards the point ahead. The turn made in that frame decides whether the skid marks
 * emit. Fewer than two waypoints leave the object where it is.
 */
#include "app/samples/track_driver.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/render/trail_renderer.h"

namespace app {

REFLECT_FIELDS(TrackDriver, waypoints, speed, skidmarks, skidTurnRate)

void TrackDriver::onStart() {
    if (waypoints.size() < 2) return;
    transform().setPosition(waypoints[0]);
    const eng::Vec3 d = waypoints[1] - waypoints[0];
    heading_ = glm::degrees(std::atan2(d.x, d.z));
    transform().setEulerAngles({0, heading_, 0});
}

void TrackDriver::onFrame() {
    if (waypoints.size() < 2) return;
    const float dt = engine().time().deltaTime();
    float left = speed * dt;
    eng::Vec3 pos = transform().position();
    // Spends the distance leg by leg, so a long frame can pass a waypoint without losing travel:
    // with 5 left and the target 2 away, pos lands on the target and 3 goes into the next leg.
    while (left > 0) {
        const eng::Vec3 target = waypoints[next_ % waypoints.size()];
        const eng::Vec3 to = target - pos;
        const float dist = glm::length(to);
        if (dist <= left) {
            pos = target;
            left -= dist;
            next_ = (next_ + 1) % waypoints.size();
        } else {
            // Here dist is greater than left, which is above 0, so the division cannot be by zero.
            pos += to / dist * left;
            left = 0;
        }
    }
    const eng::Vec3 aim = waypoints[next_ % waypoints.size()] - pos;
    const float want = glm::degrees(std::atan2(aim.x, aim.z));
    // Turn towards the next waypoint at a car-like rate rather than snapping.
    float delta = std::fmod(want - heading_ + 540.0f, 360.0f) - 180.0f;
    // The limit is 90 degrees per second; a frame of 0.02 s turns the object by at most 1.8
    // degrees.
    const float maxTurn = 90 * dt;
    const float turn = glm::clamp(delta, -maxTurn, maxTurn);
    heading_ += turn;
    transform().setPosition(pos);
    transform().setEulerAngles({0, heading_, 0});
    // Testing dt first avoids dividing by zero when game time stands still. At 0.02 s and a rate
    // of 25, a turn of more than 0.5 degrees counts as skidding.
    const bool skidding = dt > 0 && std::abs(turn) / dt > skidTurnRate;
    for (auto& s : skidmarks)
        if (s) s->emitting = skidding;
}

}  // namespace app
