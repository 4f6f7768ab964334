/*
 * Collects the children a group places and turns edge-based positions into anchors, sizes and
 * anchored positions. calculateLayoutInputHorizontal() refills the list that the later steps work
 * from, while startOffset() reads the group's own rectangle, which must therefore be computed
 * first.
 */
#include "platform/ui/layout_group.h"

#include "platform/core/game_object.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rect_transform.h"

namespace eng {

REFLECT_FIELDS(LayoutGroup, padding, childAlignment)

RectTransform& LayoutGroup::rectTransform() const {
    // Asked for on every hit test and layout; the handle saves a search by type.
    if (RectTransform* rt = rect_.get()) return *rt;
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    // The object gains a RectTransform if it has none, so this const getter can add a component.
    if (!rt) rt = &gameObject().addComponent<RectTransform>();
    rect_ = rt;
    return *rt;
}

void LayoutGroup::calculateLayoutInputHorizontal() {
    rectChildren_.clear();
    const auto& kids = transform().children();
    // In the layout pass the children's rectangles are already known to the group's own.
    const auto& known = rectTransform().parts_.children;
    // The cached list is a shortcut only: each entry must also match the child's transform, so a
    // reordered child falls back to the search.
    const bool useKnown = known.size() == kids.size();
    for (size_t i = 0; i < kids.size(); ++i) {
        GameObject& g = kids[i]->gameObject();
        if (!g.activeInHierarchy() || g.isBeingDestroyed()) continue;
        RectTransform* rt = useKnown && known[i].transform == kids[i] && known[i].hasRect
                                ? known[i].rect.get()
                                : g.getComponent<RectTransform>();
        if (!rt) continue;
        // A disabled LayoutElement does not leave its child out.
        if (LayoutElement* le = rt->layoutElement(); le && le->enabled() && le->ignoreLayout)
            continue;
        rectChildren_.push_back(rt);
    }
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Anchored to the left edge (x) or the top edge (y); y runs down from the top.
    child.anchorMin[axis] = child.anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    // With equal anchors the span is zero, so sizeDelta is the size itself. For pos 10, size 40
    // and pivot 0.25, x becomes 10 + 10 = 20 and y becomes -10 - 30 = -40.
    child.sizeDelta[axis] = size;
    if (axis == 0)
        child.anchoredPosition.x = pos + size * child.pivot.x;
    else
        child.anchoredPosition.y = -pos - size * (1 - child.pivot.y);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos) {
    const Transform* parent = child.transform().parent();
    const RectTransform* prt =
        parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
    // The size is read while the old anchors still stand; the call then pins them, so a stretched
    // child keeps its present size as a fixed one. Without a parent rectangle, sizeDelta alone
    // counts.
    setChildAlongAxis(child, axis, pos, child.sizeIn(prt ? prt->rect().size() : Vec2(0))[axis]);
}

float LayoutGroup::alignmentOnAxis(int axis) const {
    // Relies on TextAnchor running left to right, then down by rows of three: value 5 gives 1 on x
    // and 0.5 on y.
    const int a = int(childAlignment);
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

float LayoutGroup::startOffset(int axis, float required) const {
    const Vec2 size = rectTransform().rect().size();
    const float inner =
        size[axis] - (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    const float before = axis == 0 ? padding.left : padding.top;
    // Size 200 with padding 10 on both sides leaves 180; a centred block of 100 starts at 10 + 80
    // * 0.5 = 50. A block too large gives a negative remainder and, centred, overflows both sides
    // equally.
    return before + (inner - required) * alignmentOnAxis(axis);
}

}  // namespace eng
