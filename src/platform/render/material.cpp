/*
 * Reads materials from JSON, writes them back and keeps their named floats. A scene value arrives
 * through the functions registered with AssetTypes: a path goes to load, which shares the object
 * through a weak cache, and an inline value goes to fromJson, which also reads a file's content
 * for load. toJson consults the same cache to choose between a path and the values.
 */
#include "platform/render/material.h"

#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/render/json_asset.h"

namespace eng {
namespace {

// Read in both directions, by fromJson from name to kind and by toJson from kind to name, so a
// kind missing here can be neither read nor written.
const std::pair<const char*, ShaderKind> kShaders[] = {
    {"lit", ShaderKind::Lit},
    {"unlit", ShaderKind::Unlit},
    {"transparent", ShaderKind::Transparent},
    {"additive", ShaderKind::Additive},
};

// Weak entries keep no material alive: once the last holder lets go, the next load of that path
// builds the material anew.
std::map<std::string, std::weak_ptr<Material>>& cache() {
    static std::map<std::string, std::weak_ptr<Material>> c;
    return c;
}

[[maybe_unused]] const bool kRegistered = [] {
    AssetTypes::add(typeid(Material),
                    {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
                         return Material::load(path, ctx);
                     },
                     [](const Json& v, ReadContext& ctx) -> std::shared_ptr<void> {
                         return Material::fromJson(v, ctx);
                     },
                     [](const void* p) { return static_cast<const Material*>(p)->toJson(); }});
    return true;
}();

}  // namespace

void Material::setFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(property), value);
}

float Material::getFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

bool Material::hasFloat(std::string_view property) const {
    return floats_.find(property) != floats_.end();
}

// The copy shares the texture but has its own floats. It is not put in the cache, so toJson writes
// it out by value even when the original came from a file.
std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name.empty() ? std::string("(instance)") : name + " (instance)";
    return m;
}

std::shared_ptr<Material> Material::fromJson(const Json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.error("a material must be an object or a file path, not " + jsonTypeName(v));
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    bool ok = true;
    // A bad field does not end the loop, so one read reports the problems of the whole object; a
    // misspelt key counts as one too.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        if (key == "shader") {
            bool found = false;
            if (value.is_string())
                for (auto& [n, k] : kShaders)
                    if (value.get<std::string>() == n) m->shader = k, found = true;
            if (!found) {
                ctx.error(
                    "material shader must be \"lit\", \"unlit\", \"transparent\" or \"additive\"");
                ok = false;
            }
        } else if (key == "name") {
            // readField stands before ok because && would otherwise skip the read, and its
            // messages, after an earlier failure.
            ok = readField(value, m->name, ctx) && ok;
        } else if (key == "color") {
            ok = readField(value, m->color, ctx) && ok;
        } else if (key == "emission") {
            ok = readField(value, m->emission, ctx) && ok;
        } else if (key == "textureScale") {
            ok = readField(value, m->textureScale, ctx) && ok;
        } else if (key == "mainTexture") {
            ok = readField(value, m->mainTexture, ctx) && ok;
        } else if (key == "floats") {
            if (!value.is_object()) {
                ctx.error("material \"floats\" must be an object of numbers");
                ok = false;
                continue;
            }
            for (auto f = value.begin(); f != value.end(); ++f) {
                if (!f.value().is_number()) {
                    ctx.error("material float \"" + f.key() + "\" must be a number");
                    ok = false;
                } else {
                    m->setFloat(f.key(), f.value().get<float>());
                }
            }
        } else {
            ctx.error("unknown material field \"" + key + "\"");
            ok = false;
        }
    }
    return ok ? m : nullptr;
}

// The loader sets name to the path, over any "name" in the file; toJson relies on that to find the
// cache entry.
std::shared_ptr<Material> Material::load(const std::string& path, ReadContext& ctx) {
    return loadJsonAsset(cache(), path, ctx, "material");
}

// The pointer is compared as well as the name: an inline material that calls itself
// "materials/Asphalt" is not the cached object and is still written as values.
Json Material::toJson() const {
    // A material from a file is written back as its path; an inline one as its values.
    if (auto it = cache().find(name); it != cache().end() && it->second.lock().get() == this)
        return name;
    Json j = Json::object();
    for (auto& [n, k] : kShaders)
        if (k == shader) j["shader"] = n;
    j["color"] = writeField(color);
    // Default values are left out, since fromJson starts from a default material; black emission
    // counts as default whatever its alpha.
    if (emission.r != 0 || emission.g != 0 || emission.b != 0) j["emission"] = writeField(emission);
    if (textureScale != Vec2(1, 1)) j["textureScale"] = writeField(textureScale);
    if (mainTexture) j["mainTexture"] = writeField(mainTexture);
    if (!floats_.empty()) {
        Json f = Json::object();
        for (auto& [n, v] : floats_)
            f[n] = v;
        j["floats"] = f;
    }
    return j;
}

}  // namespace eng
