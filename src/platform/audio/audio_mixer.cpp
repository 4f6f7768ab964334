/*
 * Keeps one decibel level per group and turns the levels into linear gains, multiplying a group's
 * own gain by those of its parents. Parameter names, groups and levels share one index, so their
 * orders must agree. Each accepted set and each reset raises the version, which tells the audio
 * system to fetch the gains again. Scene loaders for the mixer and its groups are registered
 * during static initialisation.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace eng {
namespace {

// In the order of the Group enum: the position found here indexes the levels directly.
const char* const kParameters[AudioMixer::kGroupCount] = {"MasterVolume", "SoundVolume", "MusicVolume"};

int parameterIndex(std::string_view name) {
    for (int i = 0; i < AudioMixer::kGroupCount; ++i)
        if (name == kParameters[i]) return i;
    return -1;
}

}  // namespace

AudioMixer::AudioMixer() {
    groups_[Master] = std::make_shared<AudioMixerGroup>("Master", Master, -1);
    groups_[SoundEffects] = std::make_shared<AudioMixerGroup>("SFX", SoundEffects, Master);
    groups_[Music] = std::make_shared<AudioMixerGroup>("Music", Music, Master);
}

const std::shared_ptr<AudioMixer>& AudioMixer::main() {
    static const std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
    return mixer;
}

bool AudioMixer::setFloat(std::string_view parameter, float decibels) {
    const int i = parameterIndex(parameter);
    if (i < 0) {
        log::warn("AudioMixer: no exposed parameter named \"{}\"", parameter);
        return false;
    }
    // NaN would pass through the clamp unchanged, as its comparisons are false. Infinities end
    // here too, so even plus infinity gives silence and not the maximum.
    if (!std::isfinite(decibels)) decibels = kSilenceDb;
    db_[i] = std::clamp(decibels, kSilenceDb, kMaxDb);
    ++version_;
    return true;
}

bool AudioMixer::getFloat(std::string_view parameter, float& decibels) const {
    const int i = parameterIndex(parameter);
    if (i < 0) return false;
    decibels = db_[i];
    return true;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::group(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name() == name) return g;
    return nullptr;
}

float AudioMixer::groupGain(int index) const {
    float gain = 1;
    for (int i = index; i >= 0 && i < kGroupCount; i = groups_[i]->parent()) gain *= dbToLinear(db_[i]);
    return gain;
}

void AudioMixer::reset() {
    db_.fill(0);
    ++version_;
}

float AudioMixer::dbToLinear(float db) {
    // −80 dB is the mixer's floor and means off, not a faint 0.0001.
    if (!(db > kSilenceDb)) return 0;
    return std::pow(10.f, db / 20.f);
}

float AudioMixer::linearToDb(float gain) {
    // 0.0001 is −80 dB as a gain. Zero, negative and NaN input also stops here, before the
    // logarithm.
    if (!(gain > 0.0001f)) return kSilenceDb;
    return std::max(kSilenceDb, 20.f * std::log10(gain));
}

}  // namespace eng

#include "platform/data/reflect.h"

namespace eng {
namespace {

// Scenes name the mixer "Main" and its groups "Music" or "Main/Music".
[[maybe_unused]] const bool kRegistered = [] {
    AssetTypes::add(typeid(AudioMixer),
                    {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
                         if (path == "Main") return AudioMixer::main();
                         ctx.error("no audio mixer named \"" + path + "\" (the game's mixer is \"Main\")");
                         return nullptr;
                     },
                     nullptr, [](const void*) -> Json { return "Main"; }});
    AssetTypes::add(typeid(AudioMixerGroup),
                    {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
                         std::string_view name = path;
                         // "Main/Music" and "Music" find the same group; both are written back as
                         // "Music".
                         if (name.substr(0, 5) == "Main/") name.remove_prefix(5);
                         if (auto g = AudioMixer::main()->group(name)) return g;
                         ctx.error("no audio mixer group named \"" + path + "\" (Master, SFX or Music)");
                         return nullptr;
                     },
                     nullptr,
                     [](const void* g) -> Json { return static_cast<const AudioMixerGroup*>(g)->name(); }});
    return true;
}();

}  // namespace
}  // namespace eng
