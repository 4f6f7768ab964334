/*
 * Turns JSON into keyframed clips and poses game objects from them. During static initialisation a
 * table from property names to setter callbacks gets its built-in entries, and the clip type is
 * registered with the asset system. Parsing checks the property of each track against that table,
 * so a binding has to be added before a clip that uses it is read. Posing goes from clip to track:
 * it finds the target object, samples four floats at one time and hands them to the setters of
 * that property. The table and the clip cache are process-wide and take no lock.
 */
#include "platform/render/animation_clip.h"

#include <map>

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/render/json_asset.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"

namespace eng {
namespace {

// The map is a function-local static so that it exists at the first call. Static initialisers in
// other source files may add bindings before this file's own globals are set up.
std::map<std::string, std::vector<AnimationBindings::Applier>>& appliers() {
    static std::map<std::string, std::vector<AnimationBindings::Applier>> a;
    return a;
}

// Gives the count of values that follow the time in a key. A property bound elsewhere under a name
// not listed here is parsed with one value per key.
int componentsOf(const std::string& property) {
    if (property == "position" || property == "rotation" || property == "scale") return 3;
    if (property == "color") return 4;
    return 1;
}

// Weak pointers let a clip die with its last user; an entry here does not keep it in memory.
std::map<std::string, std::weak_ptr<AnimationClip>>& cache() {
    static std::map<std::string, std::weak_ptr<AnimationClip>> c;
    return c;
}

// The renderer's own bindings: transforms, and the colour of mesh and sprite renderers.
// A colour track gives a mesh renderer a material of its own, so one animated card does
// not recolour every card sharing the material.
[[maybe_unused]] const bool kBuiltIns = [] {
    AnimationBindings::add("position", [](GameObject& g, const std::array<float, 4>& v) {
        g.transform().setLocalPosition({v[0], v[1], v[2]});
    });
    AnimationBindings::add("rotation", [](GameObject& g, const std::array<float, 4>& v) {
        g.transform().setLocalEulerAngles({v[0], v[1], v[2]});
    });
    AnimationBindings::add("scale", [](GameObject& g, const std::array<float, 4>& v) {
        g.transform().setLocalScale({v[0], v[1], v[2]});
    });
    // Tracks interpolate linearly, so a flag needs a threshold: with keys 0 at 0 s and 1 at 1 s,
    // the object turns active at 0.5 s.
    AnimationBindings::add(
        "active", [](GameObject& g, const std::array<float, 4>& v) { g.setActive(v[0] >= 0.5f); });
    AnimationBindings::add("color", [](GameObject& g, const std::array<float, 4>& v) {
        for (auto* m : g.getComponents<MeshRenderer>())
            m->instanceMaterial().color = {v[0], v[1], v[2], v[3]};
        for (auto* s : g.getComponents<SpriteRenderer>())
            s->color = {v[0], v[1], v[2], v[3]};
    });
    // Writes alpha alone and leaves red, green and blue as they are. A "color" track on the same
    // object writes alpha too, so whichever track comes later in the clip decides it.
    AnimationBindings::add("opacity", [](GameObject& g, const std::array<float, 4>& v) {
        for (auto* m : g.getComponents<MeshRenderer>())
            m->instanceMaterial().color.a = v[0];
        for (auto* s : g.getComponents<SpriteRenderer>())
            s->color.a = v[0];
    });
    // The three callbacks read a clip from a path, read one from inline JSON, and write one back.
    // Writing yields just the clip's name, or null when it has none; the tracks are not written
    // out.
    AssetTypes::add(typeid(AnimationClip),
                    {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
                         return AnimationClip::load(path, ctx);
                     },
                     [](const Json& v, ReadContext& ctx) -> std::shared_ptr<void> {
                         return AnimationClip::fromJson(v, ctx);
                     },
                     [](const void* p) -> Json {
                         const auto* c = static_cast<const AnimationClip*>(p);
                         return c->name.empty() ? Json() : Json(c->name);
                     }});
    return true;
}();

}  // namespace

// Appends and never replaces, so several facilities can drive one property; adding the same
// applier twice makes it run twice per sample.
void AnimationBindings::add(const std::string& property, Applier applier) {
    appliers()[property].push_back(std::move(applier));
}
bool AnimationBindings::known(const std::string& property) {
    return appliers().count(property) != 0;
}
void AnimationBindings::apply(const std::string& property, GameObject& target,
                              const std::array<float, 4>& value) {
    // Looks up with find, because operator[] would insert an empty entry and make known() accept
    // the name from then on.
    auto it = appliers().find(property);
    if (it == appliers().end()) return;
    for (auto& a : it->second)
        a(target, value);
}

// Relies on keys being in ascending time order, which fromJson enforces. A track without keys
// gives four zeros.
std::array<float, 4> AnimationTrack::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Stops at the first key at or after t. With keys at 0, 0.5 and 2 s and t = 1, that is the
    // third key, and u = (1 - 0.5) / (2 - 0.5) = 0.33. The key before it is strictly earlier than
    // t, so the interval is never zero wide, even where two keys share a time.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const AnimationKey& a = keys[i - 1];
        const AnimationKey& b = keys[i];
        const float u = inverseLerp(a.time, b.time, t);
        std::array<float, 4> out{};
        for (int c = 0; c < 4; ++c)
            out[size_t(c)] = lerp(a.value[size_t(c)], b.value[size_t(c)], u);
        return out;
    }
    return keys.back().value;
}

// Tracks run in list order, so when two write the same value the later one wins. Paths are
// resolved again on each call, which lets children be added or removed between frames.
void AnimationClip::apply(GameObject& root, float t) const {
    for (const AnimationTrack& track : tracks) {
        GameObject* target = &root;
        if (!track.path.empty()) {
            Transform* tr = root.transform().find(track.path);
            if (!tr) continue;  // reported once when the animator starts the state
            target = &tr->gameObject();
        }
        AnimationBindings::apply(track.property, *target, track.sample(t));
    }
}

// Collects errors in `ok` and keeps going, so one pass reports as many mistakes as it can. Only a
// value that is not an object, or a "tracks" that is not a list, ends it early.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.error("an animation clip must be an object or a file path, not " + jsonTypeName(v));
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        // readField stands before `&& ok` so that it still runs, and reports, after an earlier
        // field has failed.
        if (k == "length")
            ok = readField(it.value(), clip->length, ctx) && ok;
        else if (k == "loop")
            ok = readField(it.value(), clip->loop, ctx) && ok;
        else if (k == "name")
            ok = readField(it.value(), clip->name, ctx) && ok;
        else if (k != "tracks") {
            ctx.error("unknown animation clip field \"" + k + "\"");
            ok = false;
        }
    }
    // Animator divides by the length and takes fmod with it, so zero must not get through.
    if (clip->length <= 0) {
        ctx.error("an animation clip's length must be above 0 seconds");
        ok = false;
    }
    const Json* tracks = v.contains("tracks") ? &v["tracks"] : nullptr;
    if (tracks && !tracks->is_array()) {
        ctx.error("animation clip \"tracks\" must be a list");
        return nullptr;
    }
    // A clip without "tracks" is valid and poses nothing. A track or key skipped below has already
    // cleared `ok`, so a partly read clip never reaches the caller.
    for (const Json& tj : tracks ? *tracks : Json::array()) {
        AnimationTrack track;
        if (!tj.is_object() || !tj.contains("property") || !tj["property"].is_string() ||
            !tj.contains("keys") || !tj["keys"].is_array()) {
            ctx.error("an animation track needs \"property\" and a list of \"keys\"");
            ok = false;
            continue;
        }
        track.property = tj["property"].get<std::string>();
        if (!AnimationBindings::known(track.property)) {
            ctx.error("no animated property \"" + track.property + "\"");
            ok = false;
            continue;
        }
        if (tj.contains("path")) {
            if (!tj["path"].is_string()) {
                ctx.error("an animation track's \"path\" must be a string");
                ok = false;
                continue;
            }
            track.path = tj["path"].get<std::string>();
        }
        track.components = componentsOf(track.property);
        for (const Json& kj : tj["keys"]) {
            // The time counts as one entry: a "scale" key such as [0.5, 1, 1, 1] has 1 + 3 = 4, an
            // "opacity" key has 2.
            if (!kj.is_array() || int(kj.size()) != 1 + track.components) {
                ctx.error("a \"" + track.property + "\" key is [time, " +
                          std::to_string(track.components) + " value(s)]");
                ok = false;
                continue;
            }
            AnimationKey key;
            bool numbers = true;
            for (auto& x : kj)
                numbers = numbers && x.is_number();
            if (!numbers) {
                ctx.error("animation keys hold numbers only");
                ok = false;
                continue;
            }
            key.time = kj[0].get<float>();
            for (int c = 0; c < track.components; ++c)
                key.value[size_t(c)] = kj[size_t(c + 1)].get<float>();
            // Equal times are allowed and make a jump: with values 5 and then 9 both at 1 s,
            // sample gives 5 at exactly 1 s and moves on from 9 right after it.
            if (!track.keys.empty() && key.time < track.keys.back().time) {
                ctx.error("animation keys must be in time order");
                ok = false;
                continue;
            }
            track.keys.push_back(key);
        }
        clip->tracks.push_back(std::move(track));
    }
    return ok ? clip : nullptr;
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path, ReadContext& ctx) {
    return loadJsonAsset(cache(), path, ctx, "animation clip");
}

}  // namespace eng
