#pragma once
// ProximityActivate: fades a panel in while a viewer is close to a point and looks at it,
// and out again when it leaves or looks away.
//
// The viewer (`activator`, the main camera's transform when unset) is near when it is
// within `distance` of `distanceActivator` and its forward direction is within about 18°
// of `lookAtActivator` (dot product above 0.95) or, failing that, of the `target` panel's
// own position. Each frame the panel's opacity moves one unit per second of game time
// towards shown or hidden. An optional `infoPanel` shows on top while the panel is shown
// and the player has asked for it with the Space key; it eases towards its opacity by
// 10 × the frame time. With `lookAtCamera` the object itself turns towards the viewer
// while active and back to its starting rotation after.
//
// The panels are screen-overlay groups, so the points to look at are world objects of
// their own (the panel's position is in canvas units and does not mean much as a world
// point). Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {
class CanvasGroup;
}

namespace game {

class ProximityActivate : public eng::Component {
  public:
    eng::Ref<eng::Transform> distanceActivator;  ///< the point measured from
    eng::Ref<eng::Transform> lookAtActivator;    ///< optional point to look at
    float distance = 0;                          ///< activation radius, metres
    eng::Ref<eng::Transform> activator;          ///< the viewer; the main camera when unset
    bool activeState = false;                    ///< the panel is shown
    eng::Ref<eng::CanvasGroup> target;           ///< the panel faded in and out
    bool lookAtCamera = true;                    ///< turn towards the viewer while active
    bool enableInfoPanel = false;                ///< the info panel is wanted
    eng::Ref<eng::GameObject> infoIcon;          ///< shown only when there is an info panel
    eng::Ref<eng::CanvasGroup> infoPanel;        ///< optional secondary panel

    void onStart() override;
    void onFrame() override;

    /// The nearness test of this frame's poses.
    bool isTargetNear() const;

  private:
    float alpha = -1;  // +1 fading in, −1 fading out
    eng::Quat originRotation{1, 0, 0, 0};
    eng::Quat targetRotation{1, 0, 0, 0};
};

}  // namespace game
