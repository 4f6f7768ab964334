#pragma once
// A textured quad in the object's x-y plane, `size` metres wide and high, centred on the
// object and facing back along -z (towards a camera looking along +z). Its material is the
// carrier of a picture (the downloaded-picture helper puts textures here); the sprite
// texture wins over the material's main texture when both are set.
#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace eng {

class SpriteRenderer : public Component {
  public:
    std::shared_ptr<Texture> sprite;
    std::shared_ptr<Material> material;  ///< null: unlit, alpha-blended
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};

    /// The texture drawn: the sprite, else the material's main texture.
    std::shared_ptr<Texture> texture() const;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
