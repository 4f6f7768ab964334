#pragma once
// Canvas: the root of a screen-overlay user interface. It covers the whole screen and
// scales its reference resolution to it: scale = widthRatio^(1 − m) × heightRatio^m with
// m = matchWidthOrHeight (log blend), so with m = 1 (the default) a 1920×1080 design keeps
// its height on a 2340×1080 phone and on a 1920×1080 desktop and gains width on the wider
// screen. Canvases draw by sortingOrder, then in the order they were enabled. The object
// needs a RectTransform (added at creation when missing). A canvas below another canvas
// is an ordinary element of the outer one. Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class RectTransform;

class Canvas final : public Component {
  public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 1;  ///< 0 follow the width, 1 follow the height
    int sortingOrder = 0;

    /// Screen pixels per canvas unit, from the last layout.
    float scaleFactor() const { return scaleFactor_; }
    /// Scale for a screen size (the formula above).
    float scaleFor(Vec2 screenPx) const;
    bool isRootCanvas() const;
    RectTransform& rectTransform() const;

    /// Places the canvas over the screen: its rectangle, scale and position.
    void fitScreen(Vec2 screenPx);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    float scaleFactor_ = 1;
    struct ScaledFor {
        Vec2 screen{0}, reference{0};
        float match = 0;
        bool known = false;
    } scaledFor_;
    float scaledFactor_ = 1;
    mutable RectTransform* rect_ = nullptr;
    mutable uint64_t rectShape_ = 0;
    mutable bool root_ = true;
    mutable uint64_t rootShape_ = 0;
};

}  // namespace eng
