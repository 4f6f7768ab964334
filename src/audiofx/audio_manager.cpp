#include "audiofx/audio_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace game {

REFLECT_FIELDS(AudioManager, Audios, audioMixerGroup)
REFLECT_METHODS(AudioManager, PlaySound, StopSound)

eng::Ref<AudioManager> AudioManager::audioManager;

void AudioManager::onCreate() {
    if (audioManager) {
        // The older registry stays in charge; this copy goes with everything on its object.
        engine().destroy(&gameObject());
        return;
    }
    audioManager = this;
}

void AudioManager::onStart() {
    // A copy that is being removed must not make sources in the meantime.
    if (audioManager.get() != this || gameObject().isBeingDestroyed()) return;
    engine().keepAcrossLoads(gameObject());
    for (Audio& a : Audios) {
        auto& source = gameObject().addComponent<eng::AudioSource>();
        // Entries sound only when asked: re-enabling the object must not fire them all.
        source.playOnAwake = false;
        source.clip = a.audioClip;
        source.volume = a.Volume;
        source.loop = a.Loop;
        source.outputAudioMixerGroup = audioMixerGroup;
        a.audioSource = &source;
    }
}

Audio* AudioManager::find(const std::string& name) {
    for (Audio& a : Audios)
        if (a.Name == name) return &a;
    eng::log::warn("{}{}{}", "Sound Not Found! ", name,
                   "   Make sure you spelled the name right and have already added the sound");
    return nullptr;
}

void AudioManager::PlaySound(std::string ClipName) {
    Audio* a = find(ClipName);
    if (a && a->audioSource) a->audioSource->play();
}

void AudioManager::StopSound(std::string ClipName) {
    Audio* a = find(ClipName);
    if (a && a->audioSource) a->audioSource->stop();
}

}  // namespace game
