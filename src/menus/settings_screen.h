#pragma once
// SettingsScreen: graphics quality and difficulty steppers, sound and music volume
// sliders, and the quit panel on the back key. Before its first frame it sets the time
// scale to 1, loads the stored quality ("CurrentQualityLevel", default the scene value),
// difficulty ("Difficulty", default 1) and volumes (default the scene values), applies and
// stores them, and hands the volumes to the mixer. A stored quality or difficulty outside
// the names is clamped into range and stored back, with one warning.
//
// The steppers take State −1 to raise the index and +1 to lower it (0 keeps it), so the
// right-pointing arrow binds −1. The arrows' interactable states keep the index within
// 0..5 (quality) and 0..3 (difficulty); the operations do not clamp. Holding the back key
// shows the quit panel in one frame and quits in the next one that finds it shown.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game {

class SettingsScreen final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> QualityNextButton, QualityBackButton;
    std::vector<std::string> Qualities;  ///< replaced by the engine's quality names
    int CurrentQualityLevel = 3;
    eng::Ref<eng::Text> QualityText;
    eng::Ref<eng::GameObject> DifficultyNextButton, DifficultyBackButton;
    int CurrentDifficultyLevel = 1;
    std::vector<std::string> Difficulties{"Easy", "Normal", "Hard", "Very Hard"};
    eng::Ref<eng::Text> DifficultyText;
    std::shared_ptr<eng::AudioMixer> SoundsMixer;
    eng::Ref<eng::Slider> SoundVolSlider, MusicVolSlider;
    float SoundVolume = 0;  ///< dB
    float MusicVolume = 0;  ///< dB
    eng::Ref<eng::GameObject> QuitScreen;

    void ChangeQuality(int State);
    void ChangeDifficulty(int State);
    void SetAudioVolume(float SoundVol);
    void SetMusicVolume(float MusicVol);
    void Quit();

    void onStart() override;
    void onFrame() override;
};

}  // namespace game
