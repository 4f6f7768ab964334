/*
 * Looks up clips by name: first in a cache, then among the registered factories, and last as a WAV
 * file under the assets folder. A clip that is found goes into the cache, so later lookups share
 * it until the name is registered again. Scene fields are hooked up during static initialisation
 * and load through the same lookup.
 */
#include "platform/audio/audio_clip_library.h"

#include <unordered_map>

#include "platform/data/reflect.h"
#include "platform/data/resources.h"

namespace eng {
namespace {

struct Library {
    std::vector<std::pair<std::string, AudioClipLibrary::Factory>> factories;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
};
// Built on first use, so static initialisers elsewhere can register clips in any order.
Library& lib() {
    static Library l;
    return l;
}

}  // namespace

void AudioClipLibrary::add(std::string name, Factory factory) {
    auto& l = lib();
    // Drops any clip cached under this name, so the next get runs the new factory; holders of the
    // old clip keep it alive.
    l.cache.erase(name);
    for (auto& [n, f] : l.factories)
        if (n == name) {
            f = std::move(factory);
            return;
        }
    l.factories.emplace_back(std::move(name), std::move(factory));
}

bool AudioClipLibrary::has(std::string_view name) {
    for (auto& [n, f] : lib().factories)
        if (n == name) return true;
    return false;
}

std::vector<std::string> AudioClipLibrary::names() {
    std::vector<std::string> out;
    for (auto& [n, f] : lib().factories) out.push_back(n);
    return out;
}

Result<std::shared_ptr<AudioClip>> AudioClipLibrary::get(std::string_view name) {
    using R = Result<std::shared_ptr<AudioClip>>;
    auto& l = lib();
    const std::string key(name);
    if (auto it = l.cache.find(key); it != l.cache.end()) return it->second;
    for (auto& [n, f] : l.factories) {
        if (n != name) continue;
        auto clip = f();
        // A failure is not cached, so the next get runs the factory again.
        if (!clip) return R::failure("the clip \"" + key + "\" could not be made");
        l.cache[key] = clip;
        return clip;
    }
    // A colon marks a factory name, so a mistyped "sound:" name is reported as a missing clip and
    // not tried as a path.
    if (key.find(':') != std::string::npos) return R::failure("no clip named \"" + key + "\"");
    auto file = Resources::resolve(key);
    if (!file) return R::failure("\"" + key + "\" is not a path inside the assets folder");
    auto clip = AudioClip::loadWav(*file);
    if (!clip.ok()) return clip;
    // The clip is known by the name the scene used, so writing the scene back keeps it.
    auto named = std::make_shared<AudioClip>(key, clip.value()->channels(), clip.value()->sampleRate(),
                                             clip.value()->samples());
    l.cache[key] = named;
    return named;
}

// Scenes refer to clips by name: "clip": "sound:Backfire" or "clip": "Audio/Click.wav".
[[maybe_unused]] static const bool kRegistered = [] {
    AssetTypes::add(typeid(AudioClip),
                    {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
                         auto clip = AudioClipLibrary::get(path);
                         if (!clip.ok()) {
                             ctx.error(clip.error());
                             return nullptr;
                         }
                         return clip.value();
                     },
                     nullptr, [](const void* a) -> Json { return static_cast<const AudioClip*>(a)->name(); }});
    return true;
}();

}  // namespace eng
