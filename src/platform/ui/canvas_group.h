#pragma once
// CanvasGroup: opacity and interaction of a whole panel. `alpha` multiplies the colour
// alpha of every graphic below (groups nest by multiplying); `interactable` false makes
// every Selectable below non-interactable; `blocksRaycasts` false lets pointers pass
// through the panel's graphics. `ignoreParentGroups` stops the walk up at this group.
#include "platform/core/component.h"

namespace eng {

class CanvasGroup final : public Component {
  public:
    float alpha = 1;  ///< 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    /// The combined values of the groups on `object` and above it (1 / true without any).
    static float alphaOf(const GameObject& object);
    static bool interactableAt(const GameObject& object);
    static bool blocksRaycastsAt(const GameObject& object);
};

}  // namespace eng
