/*
 * Registers enabled sprites with the engine's renderer and picks the texture to draw; in an engine
 * without a renderer, enabling and disabling do nothing.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/data/reflect.h"
#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(SpriteRenderer, sprite, material, color, size)

std::shared_ptr<Texture> SpriteRenderer::texture() const {
    if (sprite) return sprite;
    return material ? material->mainTexture : nullptr;
}

void SpriteRenderer::onEnable() {
    if (auto* r = Renderer::of(engine())) r->add(this);
}
void SpriteRenderer::onDisable() {
    if (auto* r = Renderer::of(engine())) r->remove(this);
}

}  // namespace eng
