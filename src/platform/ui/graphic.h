#pragma once
// Graphic: the base of everything the user interface draws (Image, RawImage, Text). It
// has a colour, takes part in pointer hit tests when `raycastTarget` is set, and adds its
// quads to the frame's draw list. A Selectable tints its target graphic through tint(),
// which multiplies `color` without changing it. Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class RectTransform;
class UiDrawList;

struct UiDrawContext {
    float canvasScale = 1;  ///< screen px per canvas unit
    float alpha = 1;        ///< combined CanvasGroup alpha
};

class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    /// color × tint, with the group alpha applied.
    Vec4 drawColor(float groupAlpha) const;
    RectTransform& rectTransform() const;

    /// Adds this graphic's quads (screen px) to `list`.
    virtual void populate(UiDrawList& list, const UiDrawContext& ctx) = 0;

    void onCreate() override;

  private:
    Color tint_{1, 1, 1, 1};

  private:
    mutable Ref<RectTransform> rect_;
};

}  // namespace eng
