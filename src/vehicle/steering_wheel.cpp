/*
 * Turns drags on a picture into a limited steering angle and runs that angle back to 0 after
 * release. onStart hooks the handlers to the picture; a press stores the centre and the first
 * pointer angle, and each drag applies the change since the event before it. The press has to come
 * first, because drags measure from what it stored. onFrame does the return and shows the angle on
 * the picture.
 */
#include "vehicle/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/rect_transform.h"

namespace game {

REFLECT_FIELDS(SteeringWheel, UI_Element, maximumSteeringAngle, wheelReleasedSpeed)

namespace {
// Drags this close to the centre do not turn the wheel: the angle is too jumpy there.
constexpr float kDeadRadius = 20;
}  // namespace

float SteeringWheel::pointerAngle(eng::Vec2 p, eng::Vec2 center) {
    const eng::Vec2 up{0, 1};
    const eng::Vec2 d = p - center;
    const float lengths = glm::length(d) * glm::length(up);
    // At the centre there is no direction, and the division below would be by 0.
    if (lengths < 1e-15f) return 0;
    // Rounding can push the quotient slightly past ±1, where acos gives NaN.
    const float c = std::clamp(glm::dot(d, up) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

void SteeringWheel::onStart() {
    if (!UI_Element) {
        eng::log::warn("{}: SteeringWheel has no UI_Element; it cannot be turned",
                       gameObject().path());
        return;
    }
    rectT = &UI_Element->rectTransform();
    InitEventsSystem();
}

void SteeringWheel::InitEventsSystem() {
    eng::GameObject& picture = UI_Element->gameObject();
    auto* trigger = picture.getComponent<eng::EventTrigger>();
    if (!trigger) trigger = &picture.addComponent<eng::EventTrigger>();
    // The picture may be another object that outlives this component, so the handlers test a Ref
    // instead of capturing this.
    eng::Ref<SteeringWheel> self = this;
    trigger->add(eng::PointerEventType::PointerDown, [self](eng::PointerEventData& d) {
        if (self) self->PressEvent(d);
    });
    trigger->add(eng::PointerEventType::Drag, [self](eng::PointerEventData& d) {
        if (self) self->DragEvent(d);
    });
    trigger->add(eng::PointerEventType::PointerUp, [self](eng::PointerEventData& d) {
        if (self) self->ReleaseEvent(d);
    });
}

void SteeringWheel::PressEvent(eng::PointerEventData& data) {
    wheelBeingHeld = true;
    const eng::Vec3 world =
        UI_Element ? UI_Element->transform().position() : transform().position();
    // A screen-overlay canvas has no press camera: its world positions are screen pixels.
    centerPoint = eng::worldToScreenPoint(data.pressEventCamera.get(), world);
    wheelPrevAngle = pointerAngle(data.position, centerPoint);
}

void SteeringWheel::DragEvent(eng::PointerEventData& data) {
    const eng::Vec2 p = data.position;
    const float a = pointerAngle(p, centerPoint);
    // Right of the centre, going from 30 to 50 degrees adds 20; left of it, going from 50 to 30 is
    // also a clockwise turn and adds 20.
    if (glm::distance(p, centerPoint) > kDeadRadius) {
        // The pointer angle is unsigned (0 at the top, 180 at the bottom on either side),
        // so on the left half the same change of angle is a turn the other way.
        if (p.x > centerPoint.x)
            wheelAngle += a - wheelPrevAngle;
        else
            wheelAngle -= a - wheelPrevAngle;
    }
    // Turning beyond the limit is not stored up, so turning back takes effect at once.
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Updated inside the dead radius too; otherwise the first drag outside it would add the whole
    // change at once.
    wheelPrevAngle = a;
}

void SteeringWheel::ReleaseEvent(eng::PointerEventData& data) {
    // Takes in the movement since the last drag event before letting go.
    DragEvent(data);
    wheelBeingHeld = false;
}

float SteeringWheel::GetClampedValue() const {
    if (maximumSteeringAngle <= 0) return 0;
    return std::clamp(wheelAngle / maximumSteeringAngle, -1.0f, 1.0f);
}

void SteeringWheel::onFrame() {
    if (!wheelBeingHeld && std::abs(wheelAngle) > 1e-6f) {
        const float delta = wheelReleasedSpeed * engine().time().frameDeltaTime;
        // At 200 degrees per second a 0.02 s frame returns 4 degrees; with 3 left the angle goes
        // straight to 0 instead of overshooting to -1.
        if (std::abs(delta) > std::abs(wheelAngle))
            wheelAngle = 0;
        else if (wheelAngle > 0)
            wheelAngle -= delta;
        else
            wheelAngle += delta;
    }
    // Negated because a positive z angle turns the picture counter-clockwise, while a positive
    // wheelAngle is a turn to the right.
    if (UI_Element) UI_Element->transform().setLocalEulerAngles({0, 0, -wheelAngle});
}

}  // namespace game
