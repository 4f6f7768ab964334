#pragma once
// TabButton: one tab of a TabGroup. Before its first frame it takes the Image on its own
// object as Background and subscribes to its group; a click selects it, the pointer
// entering hovers it and leaving resets the tints. Select / Deselect run its scene events.
#include "platform/data/scene_event.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_event.h"

namespace game {

class TabGroup;

class TabButton final : public eng::Component, public eng::PointerHandler {
  public:
    eng::Ref<TabGroup> tabGroup;
    eng::Ref<eng::Image> Background;
    eng::SceneEvent onTabSelected;
    eng::SceneEvent onTabDeselected;

    void Select();
    void Deselect();
    /// Background, or the Image on this object before the first frame has set it.
    eng::Image* background() const;

    void onStart() override;
    bool handlesPointerEvent(eng::PointerEventType type) const override;
    void onPointerEvent(eng::PointerEventType type, eng::PointerEventData& data) override;
};

}  // namespace game
