/*
 * Adapts the WheelCollider's radius to obstacles found by raycasts around the visible wheel.
 * onStart finds the model and the collider and stores the start radius, or disables the component
 * when either is missing. onFrame casts from the model's position, keeps the greatest depth of all
 * rays and moves the radius part of the way to the start radius plus that depth. The new radius is
 * also the ray length of the next frame.
 */
#include "vehicle/anti_stuck_wheel.h"

#include <algorithm>
#include <vector>

#include "platform/core/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/wheel_collider.h"

namespace game {

REFLECT_FIELDS(AntiStuckWheel, WheelModel, RaysNumber, MaxRaysAngle, WheelWidth, MainVehicle)

namespace {

// A parent comes before its children. Index 2 is therefore the first child's own first child, or
// the second child if the first has none.
void collectDepthFirst(eng::Transform& t, std::vector<eng::Transform*>& out) {
    out.push_back(&t);
    for (eng::Transform* c : t.children())
        collectDepthFirst(*c, out);
}

}  // namespace

float AntiStuckWheel::rayAngle(int i, int raysNumber, float maxRaysAngle) {
    // Example: 30 rays over 180 degrees are 6 degrees apart, from 0 to 174, since the last ray
    // stops one step short of the end. Over 90 degrees they run from 45 to 132.
    return maxRaysAngle / float(raysNumber) * float(i) + (180 - maxRaysAngle) * 0.5f;
}

void AntiStuckWheel::onStart() {
    if (!WheelModel) {
        // The object itself first, then its descendants depth-first: the third entry is
        // the wheel model under the wheel's pivot.
        std::vector<eng::Transform*> all;
        collectDepthFirst(transform(), all);
        if (all.size() < 3) {
            eng::log::error("{}: AntiStuckWheel needs a WheelModel or two descendants; disabled",
                            gameObject().path());
            setEnabled(false);
            return;
        }
        WheelModel = all[2];
    }
    wheelCollider = gameObject().getComponent<eng::WheelCollider>();
    if (!wheelCollider) {
        eng::log::error("{}: AntiStuckWheel needs a WheelCollider on its object; disabled",
                        gameObject().path());
        setEnabled(false);
        return;
    }
    // Must be read before onFrame changes the radius, as this is the value the wheel returns to.
    OriginalRadius = wheelCollider->radius;
}

void AntiStuckWheel::onFrame() {
    eng::WheelCollider* wheel = wheelCollider.get();
    eng::Transform* model = WheelModel.get();
    if (!wheel || !model) return;

    const float r = wheel->radius;
    const bool draw = eng::DebugDraw::enabled();
    const eng::Transform* vehicle = MainVehicle.get();
    const eng::Vec3 centre = model->position();
    const eng::Vec3 side = model->right() * (WheelWidth * 0.5f);
    const eng::Vec3 origins[3] = {centre, centre + side, centre - side};
    // The fan uses this object's axes, not the model's, so a turn of the model alone does not turn
    // the rays.
    const eng::Vec3 right = transform().right();
    const eng::Vec3 up = transform().up();
    const eng::Vec3 ahead = transform().forward();
    const eng::Quat steer = eng::angleAxis(wheel->steerAngle, up);

    float depth = 0;
    for (int i = 0; i < RaysNumber; ++i) {
        const float a = rayAngle(i, RaysNumber, MaxRaysAngle);
        // The ray is first tilted from ahead towards the ground, then the whole fan is turned by
        // the steer angle.
        const eng::Vec3 dir = steer * (eng::angleAxis(a, right) * ahead);
        for (const eng::Vec3& from : origins) {
            if (draw) eng::DebugDraw::ray(from, dir * OriginalRadius, {1, 0, 0, 1});
            // Every hit along the ray: the car's own body may be the nearest one.
            for (const eng::RaycastHit& hit : eng::Physics::raycastAll(
                     from, dir, r, eng::Physics::kAllLayers, eng::QueryTriggers::Ignore)) {
                if (!hit.collider || hit.isTrigger || hit.collider->isTrigger) continue;
                if (vehicle && hit.collider->transform().isChildOf(vehicle)) continue;
                // Example: with a radius of 0.4 m, a hit at 0.3 m is 0.1 m deep.
                depth = std::max(depth, r - hit.distance);
                if (draw) eng::DebugDraw::line(from, hit.point, {0, 0, 1, 1});
                // The first accepted hit ends this ray, which relies on raycastAll listing the
                // nearest hits first.
                break;
            }
        }
    }

    // Eases 15 × the step length of the way per frame (30 % at 0.02 s); not clamped, so a
    // step longer than 1/15 s overshoots.
    const float k = engine().time().fixedDeltaTime * 15;
    // Example: start radius and radius 0.4, depth 0.1 and a 0.02 s step give 0.4 + 0.1 × 0.3 =
    // 0.43.
    wheel->radius = r + (OriginalRadius + depth - r) * k;
}

}  // namespace game
