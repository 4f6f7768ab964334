#pragma once
// LayoutGroup: the base of components that place their children. Each layout pass (see
// UiSystem::layout) calls, on a group whose own rectangle is already computed and before
// its children's rectangles are:
//   calculateLayoutInputHorizontal()  (the base collects the children taking part),
//   calculateLayoutInputVertical(), setLayoutHorizontal(), setLayoutVertical().
// Children taking part: active children with a RectTransform and no LayoutElement that
// ignores layout, in sibling order. setChildAlongAxis places a child from the group's
// left edge (axis 0) or top edge (axis 1), pinning its anchors to that edge.
// `padding` is the inner margin in canvas units. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"

namespace eng {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};
REFLECT_RECORD(RectOffset, left, right, top, bottom)

class LayoutGroup : public Component {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void calculateLayoutInputHorizontal();
    virtual void calculateLayoutInputVertical() {}
    virtual void setLayoutHorizontal() {}
    virtual void setLayoutVertical() {}

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
    RectTransform& rectTransform() const;

    /// Places `child` along `axis` at `pos` from the left / top edge with `size`.
    static void setChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    /// The same, keeping the child's current size along the axis.
    static void setChildAlongAxis(RectTransform& child, int axis, float pos);

  protected:
    /// 0 at the start, 0.5 centred, 1 at the end of `axis` (by childAlignment).
    float alignmentOnAxis(int axis) const;
    /// Where a block of `required` size starts along `axis` inside the padding.
    float startOffset(int axis, float required) const;

    std::vector<RectTransform*> rectChildren_;

  private:
    mutable Ref<RectTransform> rect_;
};

}  // namespace eng
