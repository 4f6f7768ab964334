#pragma once
// AudioSource: plays one clip at a time on its own voice. Fields are read every frame
// (volume, pitch, loop and output group may change while it plays; the change is heard
// from the end of that frame, ramped). play() always starts from the beginning (a
// playing source restarts: one voice per source); pause() holds the position and
// unPause() continues; a paused source is not playing. A clip that ends by itself stops
// the source. Playback runs on real time: game pauses and slow motion do not touch it.
// Disabling or destroying the source stops it. Main thread only.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/voice_mixer.h"
#include "platform/core/component.h"

namespace eng {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  ///< 0 … 1 (values above 1 amplify)
    float pitch = 1;   ///< playback speed factor, 0 … 3 (higher is clamped)
    bool loop = false;
    bool playOnAwake = true;  ///< play when enabled, if a clip is set
    /// Mixer group; null routes to "Master".
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    bool isPaused() const;
    /// Seconds into the clip; 0 when stopped.
    double time() const;
    /// Jumps while playing or paused (clamped to the clip).
    void setTime(double seconds);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Sends changed fields to the mixer (the audio system calls it at the end of a frame).
    void sync();

private:
    VoiceParams params() const;
    int slot_ = -1;
};

}  // namespace eng
