#pragma once
// A virtual camera of the camera rig: a pose that follows a target at an offset given in
// the target's frame and looks at another target, both with damping. It moves only its
// own transform; the CameraBrain on the real camera takes the pose of the active one.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {

enum class FollowBinding {
    /// The offset turns with the target's heading only (no pitch or roll): a chase view
    /// that stays level when the car tips, rolls or flips.
    WorldUpHeading = 0,
    /// The offset turns with the target's full rotation.
    FullRotation = 1,
    /// The offset is in world axes.
    World = 2,
};
REFLECT_ENUM(FollowBinding, WorldUpHeading, FullRotation, World)

class VirtualCamera : public Component {
  public:
    Ref<Transform> follow;  ///< what the camera trails; none = stay put
    Ref<Transform> lookAt;  ///< what the camera faces; none = face along the follow heading
    Vec3 followOffset{0, 2.5f, -6};  ///< metres, in the follow target's frame (see binding)
    FollowBinding binding = FollowBinding::WorldUpHeading;
    float positionDamping = 0.25f;  ///< seconds to close ~63 % of the position gap; 0 = rigid
    float rotationDamping = 0.1f;   ///< seconds to close ~63 % of the aim gap; 0 = rigid
    float fieldOfView = 60;         ///< degrees, handed to the brain's camera
    int priority = 10;              ///< the enabled camera with the highest priority is live

    /// Moves the virtual camera's transform towards its targets over `dt` seconds.
    void advance(float dt);
    /// Jumps straight to the targets (after a teleport or when it goes live).
    void snap() { advance(-1); }
    /// The pose the camera wants this instant, without damping.
    void desiredPose(Vec3& position, Quat& rotation) const;

    void onEnable() override;
    void onDisable() override;

    /// The enabled virtual cameras of active objects, in the order they were enabled.
    static const std::vector<VirtualCamera*>& enabledCameras();
};

}  // namespace eng
