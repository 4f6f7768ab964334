#pragma once
// How a surface looks: a shader kind, a colour, a main texture and named float properties
// (a dissolve shader cuts away the pixels whose noise is below "_cutoff": 0 shows the whole
// surface, 1 hides it). Materials are shared: every renderer and field that names the same
// material file holds the same Material, so a colour set through one (brake lights) shows
// on all; MeshRenderer::instanceMaterial() gives a renderer a copy of its own.
//
// Scene fields hold materials as std::shared_ptr<Material>: a string names a file under the
// assets folder ("materials/Asphalt", ".json" optional), an object is written inline:
//   {"shader": "lit", "color": [1, 0, 0], "mainTexture": {...} or "textures/x.png",
//    "textureScale": [4, 4], "emission": [0, 0, 0], "floats": {"_cutoff": 0}}
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/data/json.h"
#include "platform/render/texture.h"

namespace eng {

class ReadContext;

enum class ShaderKind {
    Lit,          ///< lit by the scene's lights, casts and receives shadows; opaque
    Unlit,        ///< colour × texture, no lighting; opaque
    Transparent,  ///< lit, alpha-blended, drawn after the opaque surfaces, back to front
    Additive,     ///< unlit, added to what is behind (flames, sparks)
};

class Material {
  public:
    Material() = default;
    std::string name;
    ShaderKind shader = ShaderKind::Lit;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> mainTexture;  ///< null: plain colour
    Vec2 textureScale{1, 1};               ///< texture repeats across the mesh's UVs
    Color emission{0, 0, 0, 1};            ///< light the surface gives off itself (rgb)

    void setFloat(std::string_view property, float value);
    /// The property's value, or `fallback` when it was never set.
    float getFloat(std::string_view property, float fallback = 0) const;
    bool hasFloat(std::string_view property) const;
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

    bool transparent() const {
        return shader == ShaderKind::Transparent || shader == ShaderKind::Additive;
    }
    /// A copy with the same values and the same texture, as a material of its own.
    std::shared_ptr<Material> clone() const;

    /// Reads the inline form above; errors go to ctx, null when it cannot be read.
    static std::shared_ptr<Material> fromJson(const Json& value, ReadContext& ctx);
    /// The material of a file under assets/, shared by path while anything holds it.
    static std::shared_ptr<Material> load(const std::string& path, ReadContext& ctx);
    Json toJson() const;

  private:
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace eng
