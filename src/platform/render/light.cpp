/*
 * Hands the light to the engine's renderer on enable and withdraws it on disable; without a
 * renderer neither happens.
 */
#include "platform/render/light.h"

#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(Light, lightType, color, intensity, range, spotAngle, shadows)

void Light::onEnable() {
    if (auto* r = Renderer::of(engine())) r->add(this);
}
void Light::onDisable() {
    if (auto* r = Renderer::of(engine())) r->remove(this);
}

}  // namespace eng
