/*
 * Sizes and positions children along one axis per call, for both rows and columns. On the stacking
 * axis children follow one another and may share spare room; on the other axis each is aligned by
 * itself.
 */
#include "platform/ui/horizontal_or_vertical_layout_group.h"

#include "platform/core/game_object.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rect_transform.h"

namespace eng {

REFLECT_DERIVED(HorizontalOrVerticalLayoutGroup, LayoutGroup, spacing, childControlWidth,
                childControlHeight, childForceExpandWidth, childForceExpandHeight)

namespace {
// An enabled LayoutElement's preference wins, controlled or not; a negative one means unset.
float preferredSize(RectTransform& child, int axis, bool controlled, Vec2 parentSize) {
    if (LayoutElement* le = child.layoutElement(); le && le->enabled()) {
        const float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
        if (p >= 0) return p;
    }
    // A controlled child without a preference starts from nothing (its current size
    // would feed the last frame's result back into this one); a free child keeps its own.
    if (!controlled) return child.sizeIn(parentSize)[axis];
    if (Text* t = child.text(); t && t->enabled())
        return axis == 0 ? t->preferredWidth() : t->preferredHeight();
    return 0;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::layoutAlong(int axis, bool vertical) {
    // True when `axis` is the one the children are stacked along.
    const bool main = (axis == 1) == vertical;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const Vec2 size = rectTransform().rect().size();
    const float inner =
        size[axis] - (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    const auto& kids = rectChildren_;
    if (kids.empty()) return;

    if (!main) {
        for (RectTransform* c : kids) {
            // Filling the inner size needs both flags; otherwise the child gets its preferred
            // size.
            const float s = control && expand ? inner : preferredSize(*c, axis, control, size);
            setChildAlongAxis(*c, axis, startOffset(axis, s), s);
        }
        return;
    }
    std::vector<float> sizes;
    float total = spacing * float(kids.size() - 1);
    for (RectTransform* c : kids) {
        sizes.push_back(preferredSize(*c, axis, control, size));
        total += sizes.back();
    }
    const float extra = inner - total;
    // Spare room is split evenly: inner 310 with two children of 100 and spacing 10 leaves 100, so
    // each becomes 150. Without spare room sizes stay as they are, and the children may overrun
    // the padding.
    if (control && expand && extra > 0) {
        for (float& s : sizes)
            s += extra / float(kids.size());
        // The block now fills the inner size, so startOffset() has no slack left to align.
        total = inner;
    }
    float pos = startOffset(axis, total);
    for (size_t i = 0; i < kids.size(); ++i) {
        setChildAlongAxis(*kids[i], axis, pos, sizes[i]);
        pos += sizes[i] + spacing;
    }
}

}  // namespace eng
