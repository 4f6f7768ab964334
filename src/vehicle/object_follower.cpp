/*
 * Places a label at a world point plus an offset, directly in the world or projected onto the
 * screen when the object has a RectTransform. Follow restarts the shrink, stores the point and
 * places the label at once; onFrame places it again so that a screen label keeps up with a moving
 * camera.
 */
#include "vehicle/object_follower.h"

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace game {

REFLECT_FIELDS(ObjectFollower, Camera, Offset, DamagePoint)

namespace {
constexpr float kShrinkDelay = 0.4f;
constexpr float kShrinkTime = 0.6f;
}  // namespace

void ObjectFollower::Follow(eng::Vec3 damagePoint) {
    // An earlier shrink may have left the scale at 0.
    transform().setLocalScale({1, 1, 1});
    eng::Tween::scale(gameObject(), {0, 0, 0}, kShrinkTime).setDelay(kShrinkDelay);
    const bool onScreen = gameObject().getComponent<eng::RectTransform>() != nullptr;
    if (!onScreen) {
        eng::Transform* cam = Camera.get();
        if (!cam)
            if (eng::Camera* main = eng::Camera::main(engine())) cam = &main->transform();
        if (cam) transform().setRotation(cam->rotation());
    }
    DamagePoint = damagePoint;
    place();
}

void ObjectFollower::onFrame() {
    place();
}

void ObjectFollower::place() {
    const eng::Vec3 world = DamagePoint + Offset;
    auto* rt = gameObject().getComponent<eng::RectTransform>();
    if (!rt) {
        transform().setPosition(world);
        return;
    }
    eng::Camera* cam = eng::Camera::main(engine());
    eng::Transform* parent = transform().parent();
    auto* parentRt = parent ? parent->gameObject().getComponent<eng::RectTransform>() : nullptr;
    // With no camera to project through or no parent rectangle to measure in, the label stays
    // where it was.
    if (!cam || !parentRt) return;
    const eng::Vec3 screen = cam->worldToScreenPoint(world);
    if (screen.z <= 0) {
        // Behind the camera: off the screen rather than mirrored into view.
        rt->anchoredPosition = {-1e5f, -1e5f};
        return;
    }
    // The point in the parent's units, then relative to this element's anchor point.
    const eng::Vec2 local = parentRt->screenToLocal({screen.x, screen.y});
    const eng::Rect& pr = parentRt->rect();
    // anchorMin is a fraction of the parent's rectangle. With min (-400, -300) and anchorMin (0,
    // 0) the anchor is (-400, -300), so a local point (100, 50) becomes (500, 350).
    const eng::Vec2 anchor = pr.min + rt->anchorMin * pr.size();
    rt->anchoredPosition = local - anchor;
}

}  // namespace game
