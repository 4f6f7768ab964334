/*
 * Combines the settings of the groups on an object and its ancestors. The three queries share
 * walkGroups, which climbs the parent transforms. Opacity multiplies along the whole walk, while
 * the two flags end it at the first false.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"

namespace eng {

REFLECT_FIELDS(CanvasGroup, alpha, interactable, blocksRaycasts, ignoreParentGroups)

namespace {
// Visits the enabled groups from `object` upwards until one ignores its parents.
template <class F>
void walkGroups(const GameObject& object, F&& visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject().components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            // A disabled group is passed over entirely, its ignoreParentGroups included.
            if (!g || !g->enabled()) continue;
            if (!visit(*g)) return;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::alphaOf(const GameObject& object) {
    float a = 1;
    walkGroups(object, [&](CanvasGroup& g) {
        // Clamped before multiplying: 0.5 inside 0.5 gives 0.25, and an alpha of 3 counts as 1.
        a *= clamp01(g.alpha);
        return true;
    });
    return a;
}

bool CanvasGroup::interactableAt(const GameObject& object) {
    bool on = true;
    walkGroups(object, [&](CanvasGroup& g) { return on = g.interactable; });
    return on;
}

bool CanvasGroup::blocksRaycastsAt(const GameObject& object) {
    bool on = true;
    walkGroups(object, [&](CanvasGroup& g) { return on = g.blocksRaycasts; });
    return on;
}

}  // namespace eng
