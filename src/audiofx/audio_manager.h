#pragma once
// AudioManager: the named sound registry. A designer lists named entries in a scene; the
// first registry created becomes `audioManager` for the rest of the process and survives
// scene loads, and any component plays or stops a sound by its exact, case-sensitive name:
//
//   if (auto* sounds = game::AudioManager::audioManager.get()) sounds->PlaySound("Backfire");
//
// One voice per entry: playing a sounding entry restarts it. A later registry (the
// registry's scene loaded again) destroys its own object at creation. Entry sources are
// created at start on the registry's object and keep their state across scene loads.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

/// One registry entry.
struct Audio {
    std::string Name;  ///< the lookup key, compared exactly
    std::shared_ptr<eng::AudioClip> audioClip;
    float Volume = 1;  ///< 0 … 1
    bool Loop = false;
    eng::Ref<eng::AudioSource> audioSource;  ///< made by the registry at start
};
REFLECT_RECORD(Audio, Name, audioClip, Volume, Loop)

class AudioManager : public eng::Component {
  public:
    std::vector<Audio> Audios;
    /// Output group of every entry's source ("SFX" in the game's scenes).
    std::shared_ptr<eng::AudioMixerGroup> audioMixerGroup;

    /// The single instance; reads null when none is alive (never cleared by the registry).
    static eng::Ref<AudioManager> audioManager;

    /// Plays the entry from its beginning (restarting it when it already sounds).
    void PlaySound(std::string ClipName);
    /// Stops the entry; stopping a silent entry does nothing.
    void StopSound(std::string ClipName);

    void onCreate() override;
    void onStart() override;

  private:
    Audio* find(const std::string& name);
};

}  // namespace game
