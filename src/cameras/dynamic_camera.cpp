/*
 * Swaps two camera objects on trigger events; both handlers do nothing unless both references are
 * set.
 */
#include "cameras/dynamic_camera.h"

#include "platform/data/reflect.h"
#include "platform/physics/collider.h"

namespace game {

REFLECT_FIELDS(DynamicCamera, MainCamera, SelfCamera)

void DynamicCamera::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player") || !MainCamera || !SelfCamera) return;
    // On before off, so the swap has no gap with both cameras inactive.
    SelfCamera->setActive(true);
    MainCamera->setActive(false);
}

void DynamicCamera::onTriggerExit(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player") || !MainCamera || !SelfCamera) return;
    MainCamera->setActive(true);
    SelfCamera->setActive(false);
}

}  // namespace game
