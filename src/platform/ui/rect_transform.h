#pragma once
// RectTransform: the rectangle of a user-interface element inside its parent's
// rectangle. Anchors (0..1 of the parent rectangle) say which part of the parent the
// element follows; the pivot (0..1 of the element) is the point it is placed and scaled
// about; the anchored position is the pivot's offset from the anchor reference point; the
// size delta is the size beyond the anchors' span (the size itself when both anchors are
// equal). Units are canvas units (reference pixels); the Canvas scales them to the screen.
//
// The UI layout pass (UiSystem::layout, in phase 6 and before pointer events) computes
// rect() and writes the object's Transform local position, so transform().position() of
// an element of a screen-overlay canvas is its pivot in screen pixels. The Transform's
// local scale and z rotation (tweens, the steering wheel) scale and turn the drawn and
// hit-tested rectangle. Main thread only.
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutElement;
class LayoutGroup;
class Text;

/// An axis-aligned rectangle; y up.
struct Rect {
    Vec2 min{0};
    Vec2 max{0};
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    static Rect fromPositionSize(Vec2 position, Vec2 size) { return {position, position + size}; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  ///< canvas units
    Vec2 sizeDelta{100, 100};     ///< canvas units

    /// The rectangle relative to the pivot, in this element's local canvas units, as of the
    /// last layout pass (or computeFrom).
    const Rect& rect() const { return rect_; }
    Vec2 size() const { return rect_.size(); }
    /// The size this element takes in a parent of `parentSize` (before any layout pass).
    Vec2 sizeIn(Vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }

    /// Lower-left corner minus the lower-left anchor point, and upper-right likewise.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    /// Sets the size along an axis (0 x, 1 y) keeping the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    /// Computes rect() from the parent's rectangle (in the parent's local units) and
    /// writes the Transform's local x, y (z is kept).
    void computeFrom(const Rect& parentRect);
    /// computeFrom's rectangle alone; the Transform is left as it is.
    void computeRect(const Rect& parentRect);

    /// The four corners in screen pixels (bottom-left, top-left, top-right, bottom-right).
    std::array<Vec2, 4> screenCorners() const;
    /// Bounding box of screenCorners().
    Rect screenRect() const;
    /// A screen point in this element's local units (relative to the pivot).
    Vec2 screenToLocal(Vec2 screenPx) const;
    bool containsScreenPoint(Vec2 screenPx) const;

    /// The root canvas this element belongs to, or null.
    Canvas* canvas() const;

    /// The LayoutElement and the Text on this object, or null (cached for layout groups).
    LayoutElement* layoutElement();
    Text* text();

  private:
    friend class UiSystem;
    friend class LayoutGroup;
    Rect rect_{{-50, -50}, {50, 50}};

    // What the layout pass needs of this object and its children, kept between frames:
    // finding it by casting every component of every element each frame was most of the
    // pass. While the scenes' shape (SceneShape) stays the same no part can have been
    // added, removed, reordered or freed, so the plain pointers are valid and nothing is
    // checked; after a change it is checked against the component and child counts and
    // the handles, and an added, removed or reordered part rebuilds it.
    struct Parts {
        uint64_t shape = 0;  // SceneShape::version() when the pointers below were taken
        size_t componentCount = size_t(-1);
        std::vector<Ref<Component>> graphics, layoutGroups, canvasGroups;
        struct Child {
            Transform* transform;
            size_t componentCount;
            bool hasRect;
            Ref<RectTransform> rect;  // when hasRect
            Ref<Component> last;      // otherwise: its last component, to see a change
        };
        std::vector<Child> children;
        // The same, as pointers (null for a child without a rectangle), valid at `shape`.
        std::vector<Graphic*> graphicPtrs;
        std::vector<LayoutGroup*> layoutGroupPtrs;
        std::vector<CanvasGroup*> canvasGroupPtrs;
        std::vector<RectTransform*> childRects;
    };
    Parts parts_;

    struct Siblings {
        size_t componentCount = size_t(-1);
        Ref<Component> last;
        Ref<Component> layoutElement, text;
    };
    void refreshSiblings();
    Siblings siblings_;
};

}  // namespace eng
