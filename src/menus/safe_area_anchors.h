#pragma once
// SafeAreaAnchors: keeps its object's own anchoring but inside the screen's safe area
// instead of the whole screen: an element anchored to the top left corner sits at the
// safe area's top left corner, one stretched across the screen stretches across the safe
// area. For the pieces of a screen that must stay clear of a phone's notch and rounded
// corners without being regrouped under one fitted parent. The anchors are mapped again
// whenever the screen or its safe area changes; the parent must span the whole screen
// (a canvas root). Main thread only.
#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace game {

class SafeAreaAnchors final : public eng::Component {
  public:
    void onCreate() override;
    void onFrame() override;

  private:
    void fit();

    // The RectTransform, looked up again only when the scenes' shape changes.
    eng::RectTransform* rect_ = nullptr;
    uint64_t rectShape_ = 0;
    bool captured_ = false;
    eng::Vec2 ownMin_{0}, ownMax_{0};  // the anchors as laid out for a full screen
    eng::Rect fittedArea_{};
    eng::Vec2 fittedScreen_{0};
};

}  // namespace game
