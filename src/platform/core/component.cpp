/*
 * Implements the component calls that need the full engine and object types. The default per-step
 * callbacks clear their own bit in the callback mask, and the engine then drops the component from
 * that callback's list at the end of the frame; the rest goes through the owning object.
 */
#include "platform/core/component.h"

#include <typeinfo>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/type_names.h"

namespace eng {

Component::~Component() = default;

namespace {
constexpr uint8_t kFrameBit = 1, kLateBit = 2, kPhysicsBit = 4;
}
void Component::onFrame() {
    callbackMask_ &= uint8_t(~kFrameBit);
}
void Component::onLateFrame() {
    callbackMask_ &= uint8_t(~kLateBit);
}
void Component::onPhysicsStep() {
    callbackMask_ &= uint8_t(~kPhysicsBit);
}

Transform& Component::transform() const {
    return object_->transform();
}
Engine& Component::engine() const {
    return object_->engine();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_) object_->engine().callsMayChange();
    // While the object is being built or inactive, or before onCreate, the flag alone changes;
    // Engine::activate reads it when its turn comes.
    if (!object_ || object_->building_ || !object_->activeInHierarchy() || !created_) return;
    if (on)
        engine().activate(*this);
    else
        engine().deactivate(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !destroyRequested_;
}

SequenceHandle Component::startSequence(Sequence sequence) {
    return engine().startSequence(*this, std::move(sequence));
}

void Component::stopAllSequences() {
    engine().stopSequencesOf(*this);
}

std::string Component::typeName() const {
    return typeNameOf(typeid(*this));
}

}  // namespace eng
