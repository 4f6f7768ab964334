#include "platform/rig/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace eng {

REFLECT_FIELDS(VirtualCamera, follow, lookAt, followOffset, binding, positionDamping,
               rotationDamping, fieldOfView, priority)

namespace {
// The share of a gap closed in dt by a first-order lag with time constant tau.
float approach(float dt, float tau) {
    if (dt < 0 || tau <= 0) return 1;
    return 1 - std::exp(-dt / tau);
}

Quat headingOf(const Quat& q) {
    Vec3 f = q * kForward;
    f.y = 0;
    if (glm::dot(f, f) < 1e-8f) {
        // Pointing straight up or down: take the heading from its up axis instead.
        f = q * kUp;
        f.y = 0;
        if (glm::dot(f, f) < 1e-8f) return identityQuat();
    }
    return lookRotation(glm::normalize(f), kUp);
}
}  // namespace

void VirtualCamera::desiredPose(Vec3& position, Quat& rotation) const {
    position = transform().position();
    rotation = transform().rotation();
    Transform* f = follow.get();
    if (f) {
        Quat frame = identityQuat();
        if (binding == FollowBinding::WorldUpHeading)
            frame = headingOf(f->drawRotation());
        else if (binding == FollowBinding::FullRotation)
            frame = f->drawRotation();
        // The drawn pose: the camera moves with the car as it is seen, smoothly.
        position = f->drawPosition() + frame * followOffset;
        rotation = frame;
    }
    if (Transform* l = lookAt.get()) {
        const Vec3 d = l->drawPosition() - position;
        if (glm::dot(d, d) > 1e-8f) rotation = lookRotation(d, kUp);
    }
}

void VirtualCamera::advance(float dt) {
    Vec3 pos;
    Quat rot;
    desiredPose(pos, rot);
    const Vec3 cur = transform().position();
    const Quat curRot = transform().rotation();
    const Vec3 newPos = cur + (pos - cur) * approach(dt, positionDamping);
    // Aim from the new position so a damped position never points the view off target.
    Quat aim = rot;
    if (Transform* l = lookAt.get()) {
        const Vec3 d = l->drawPosition() - newPos;
        if (glm::dot(d, d) > 1e-8f) aim = lookRotation(d, kUp);
    }
    const Quat newRot = glm::slerp(curRot, aim, approach(dt, rotationDamping));
    transform().setPositionAndRotation(newPos, newRot);
}

namespace {
// Kept by enable and disable, so the brain need not search the scene every frame.
std::vector<VirtualCamera*>& registry() {
    static std::vector<VirtualCamera*> r;
    return r;
}
}  // namespace

const std::vector<VirtualCamera*>& VirtualCamera::enabledCameras() {
    return registry();
}

void VirtualCamera::onEnable() {
    registry().push_back(this);
    snap();
}

void VirtualCamera::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

}  // namespace eng
