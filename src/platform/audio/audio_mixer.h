#pragma once
// AudioMixer: the game's mixer asset, with its groups and exposed volume parameters in
// decibels. Groups: "Master", with "SFX" (sound effects) and "Music" under it. Exposed
// parameters: "MasterVolume", "SoundVolume" (SFX) and "MusicVolume". 0 dB is unity gain,
// −80 dB (or less) is silence; values are kept in −80 … +20 dB.
//
// Scenes name the mixer as "Main" and a group as "Music" or "Main/Music" (asset fields of
// type std::shared_ptr<AudioMixer> / std::shared_ptr<AudioMixerGroup>). One mixer per
// process; each new engine's audio facility resets it to 0 dB. Main thread only; the audio
// system forwards the gains to the mixing thread.
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, int index, int parent) : name_(std::move(name)), index_(index), parent_(parent) {}
    const std::string& name() const { return name_; }
    int index() const { return index_; }
    /// −1 for the master group.
    int parent() const { return parent_; }

private:
    std::string name_;
    int index_;
    int parent_;
};

class AudioMixer {
public:
    static constexpr int kGroupCount = 3;
    enum Group { Master = 0, SoundEffects = 1, Music = 2 };
    static constexpr float kSilenceDb = -80.f;
    static constexpr float kMaxDb = 20.f;

    /// The game's mixer.
    static const std::shared_ptr<AudioMixer>& main();

    /// Sets an exposed parameter; false (with a warning) for an unknown name.
    bool setFloat(std::string_view parameter, float decibels);
    /// Reads an exposed parameter; false for an unknown name (out untouched).
    bool getFloat(std::string_view parameter, float& decibels) const;

    /// "Master", "SFX", "Music"; null for other names.
    std::shared_ptr<AudioMixerGroup> group(std::string_view name) const;
    const std::shared_ptr<AudioMixerGroup>& group(Group g) const { return groups_[g]; }
    /// Linear gain of a group including its parents.
    float groupGain(int index) const;
    /// Changes with every parameter change (the audio system forwards gains when it moves).
    uint64_t version() const { return version_; }
    /// All parameters back to 0 dB.
    void reset();

    static float dbToLinear(float decibels);
    static float linearToDb(float gain);

    AudioMixer();

private:
    std::array<std::shared_ptr<AudioMixerGroup>, kGroupCount> groups_;
    std::array<float, kGroupCount> db_{0, 0, 0};
    uint64_t version_ = 1;
};

}  // namespace eng
