/*
 * Copies the target's position each frame and stays put while Target is unset.
 */
#include "cameras/follow_object.h"

#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(FollowObject, Target)

void FollowObject::onFrame() {
    if (Target) transform().setPosition(Target->transform().position());
}

}  // namespace game
