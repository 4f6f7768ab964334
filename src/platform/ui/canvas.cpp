#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

REFLECT_FIELDS(Canvas, referenceResolution, matchWidthOrHeight, sortingOrder)

float Canvas::scaleFor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    // Blending the logarithms keeps a screen twice as wide and half as high at scale 1
    // with m = 0.5, which a plain average of the ratios would not.
    const float m = clamp01(matchWidthOrHeight);
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lerp(lw, lh, m));
}

// Both are asked for every frame; they are looked up again when the scene's shape changes.
bool Canvas::isRootCanvas() const {
    if (rootShape_ != SceneShape::version()) {
        root_ = true;
        for (const Transform* t = transform().parent(); t && root_; t = t->parent())
            if (t->gameObject().getComponent<Canvas>()) root_ = false;
        rootShape_ = SceneShape::version();
    }
    return root_;
}

RectTransform& Canvas::rectTransform() const {
    if (rect_ && rectShape_ == SceneShape::version()) return *rect_;
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!rt) rt = &gameObject().addComponent<RectTransform>();
    rect_ = rt;
    rectShape_ = SceneShape::version();
    return *rt;
}

void Canvas::fitScreen(Vec2 screen) {
    // Laid out every frame; the logarithms only when the screen or the canvas's fields move.
    if (screen != scaledFor_.screen || referenceResolution != scaledFor_.reference ||
        matchWidthOrHeight != scaledFor_.match || !scaledFor_.known) {
        scaledFor_ = {screen, referenceResolution, matchWidthOrHeight, true};
        scaledFactor_ = scaleFor(screen);
    }
    scaleFactor_ = scaledFactor_;
    RectTransform& rt = rectTransform();
    rt.anchorMin = rt.anchorMax = Vec2(0.5f);
    rt.pivot = Vec2(0.5f);
    rt.anchoredPosition = Vec2(0);
    rt.sizeDelta = screen / scaleFactor_;
    // The canvas's own rectangle is the screen in canvas units, centred on its origin;
    // the transform maps that origin to the screen centre, so children's world positions
    // are screen pixels.
    const Rect own{-rt.sizeDelta * 0.5f, rt.sizeDelta * 0.5f};
    Transform& t = transform();
    const Vec3 p{screen.x * 0.5f, screen.y * 0.5f, 0};
    if (t.parent()) {
        rt.computeFrom(own);
        if (t.position() != p) t.setPosition(p);
    } else {
        // A root canvas ends at p whatever computeFrom wrote: only its rectangle is taken,
        // so the canvas and everything below it are not moved away and back every frame.
        rt.computeRect(own);
        if (t.localPosition() != p) t.setLocalPosition(p);
    }
    const Vec3 s{scaleFactor_, scaleFactor_, 1};
    if (t.localScale() != s) t.setLocalScale(s);
}

void Canvas::onCreate() {
    rectTransform();
}

void Canvas::onEnable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeCanvas(*this);
}

}  // namespace eng
