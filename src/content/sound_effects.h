#pragma once
// The game's sound effects, synthesised: "Backfire", "TireHit", "LightCrash", "HardCrash",
// "Scrape", "Horn", "EngineStartUp", "EngineStop", "LevelFailed", "Achievement",
// "ButtonClick" and "EngineLoop" (a seamless loop at idle; the car raises its pitch).
// Mono, 44.1 kHz; the same samples on every run. Main thread (or any one thread).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace content {

class SoundEffects {
  public:
    static constexpr int kRate = 44100;
    static const std::vector<std::string>& names();
    /// The effect's length in frames without making it (0 for an unknown name).
    static size_t frames(const std::string& name);
    /// The effect's clip (named "sound:" + name), or null for an unknown name.
    static std::shared_ptr<eng::AudioClip> make(const std::string& name);
};

}  // namespace content
