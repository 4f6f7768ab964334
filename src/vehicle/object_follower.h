#pragma once
// ObjectFollower: keeps the floating damage label at the last damaging contact. Follow()
// restarts the label at full size, shrinks it to nothing over 0.6 s after 0.4 s (game
// time), and every frame the label stands at DamagePoint + Offset. A shrink started by an
// earlier Follow is not cancelled: overlapping hits shrink the label together.
//
// On a world object the label copies the camera's world rotation at each Follow, so it
// faces the player. On a screen overlay (an element with a RectTransform) the point is
// projected through the main camera and the element's anchored position set to it; the
// element keeps its own upright rotation there. Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace game {

class ObjectFollower : public eng::Component {
  public:
    eng::Ref<eng::Transform> Camera;  ///< whose rotation the label copies (main camera if unset)
    eng::Vec3 Offset{0};              ///< world metres added to the damage point
    eng::Vec3 DamagePoint{0};         ///< world point of the last damaging contact

    void Follow(eng::Vec3 damagePoint);

    void onFrame() override;

  private:
    void place();
};

}  // namespace game
