// The settings screen: stored and first-run values, the arrow buttons' limits, the
// volumes, the quit panel on the back key, and the two quality companions.
#include <gtest/gtest.h>

#include "menus/settings_screen.h"
#include "platform/data/scene_event.h"
#include "platform/ui/button.h"
#include "persistence/save_files.h"
#include "platform/audio/audio_mixer.h"
#include "platform/input/scripted_input.h"
#include "platform/render/quality.h"
#include "platform/storage/preference_store.h"
#include "support/ui_fixture.h"

namespace {

// The buttons have no click events here, so tests call ChangeQuality and ChangeDifficulty
// themselves. The sliders do call back into the screen, which makes setValue a test of the whole
// path from slider to mixer. The quit panel starts inactive, and the scene gives a quality level
// of 2 but no starting difficulty.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "QNext", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "QBack", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "QText", "components": [{"type": "Text"}]},
    {"name": "DNext", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "DBack", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "DText", "components": [{"type": "Text"}]},
    {"name": "Sound", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": -40, "maxValue": 0,
       "onValueChanged": [{"target": "#Canvas/Settings", "component": "SettingsScreen", "method": "SetAudioVolume", "dynamic": true}]}]},
    {"name": "Music", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": -40, "maxValue": 0,
       "onValueChanged": [{"target": "#Canvas/Settings", "component": "SettingsScreen", "method": "SetMusicVolume", "dynamic": true}]}]},
    {"name": "Quit", "active": false},
    {"name": "Settings", "components": [{"type": "SettingsScreen", "QualityNextButton": "#Canvas/QNext",
       "QualityBackButton": "#Canvas/QBack", "CurrentQualityLevel": 2, "QualityText": "#Canvas/QText",
       "DifficultyNextButton": "#Canvas/DNext", "DifficultyBackButton": "#Canvas/DBack",
       "Difficulties": ["Easy", "Normal", "Hard", "Very hard"], "DifficultyText": "#Canvas/DText",
       "SoundsMixer": "Main", "SoundVolSlider": "#Canvas/Sound", "MusicVolSlider": "#Canvas/Music",
       "SoundVolume": -6, "MusicVolume": -12, "QuitScreen": "#Canvas/Quit"}]}]}]})";

class SettingsScreenTest : public test::UiFixture {
  protected:
    game::SettingsScreen& settings() { return get<game::SettingsScreen>("Canvas/Settings"); }
    bool interactable(const char* path) { return get<eng::Button>(path).interactable; }
    // The frame step lets the screen start before anything is checked. A failed assertion in here
    // leaves load() but not the calling test, which then goes on with its own checks.
    void load() {
        ASSERT_EQ(loadSceneText(kScene).errors, 0);
        stepFrames(1);
    }
    // 99 lies outside the sliders' range of −40 to 0, so a parameter that getFloat leaves
    // untouched fails the comparison instead of passing for a real volume.
    float mixer(const char* parameter) {
        float db = 99;
        eng::AudioMixer::main()->getFloat(parameter, db);
        return db;
    }
};

TEST_F(SettingsScreenTest, FirstRunShowsAndStoresTheDefaults) {
    // Time is stopped beforehand to show that opening the screen sets it running again at scale 1.
    engine().setTimeScale(0);
    load();
    EXPECT_EQ(engine().time().timeScale, 1);
    EXPECT_EQ(get<eng::Text>("Canvas/QText").text, "Low");  // the scene value, 2
    EXPECT_EQ(eng::Quality::current(), 2);
    // The fallback −1 is no valid level, so this passes only if the screen really stored its
    // default.
    EXPECT_EQ(eng::Prefs::getInt("CurrentQualityLevel", -1), 2);
    EXPECT_EQ(get<eng::Text>("Canvas/DText").text, "Normal");
    // Nothing in the scene picks a difficulty; index 1, "Normal", is what the screen itself falls
    // back to and writes to the save file.
    EXPECT_EQ(game::SaveFiles::loadInt("Difficulty", -1), 1);
    EXPECT_FLOAT_EQ(get<eng::Slider>("Canvas/Sound").value, -6);
    EXPECT_FLOAT_EQ(get<eng::Slider>("Canvas/Music").value, -12);
    EXPECT_FLOAT_EQ(mixer("SoundVolume"), -6);
    EXPECT_FLOAT_EQ(mixer("MusicVolume"), -12);
}

TEST_F(SettingsScreenTest, StoredValuesWinAndOutOfRangeOnesAreClampedAndStoredBack) {
    // Quality has seven levels, 0 to 6, and the scene lists four difficulties, 0 to 3. So 9
    // becomes 6, −5 becomes 0, −2 becomes 0 and 7 becomes 3. Each value out of range gives its own
    // warning, hence 2 in the rows where both are wrong.
    struct Row {
        int quality, difficulty;
        const char* qualityText;
        const char* difficultyText;
        int storedQuality, storedDifficulty;
        int warnings;
    } rows[] = {{4, 3, "High", "Very hard", 4, 3, 0},
                {0, 0, "Lowest", "Easy", 0, 0, 0},
                {9, -2, "Highest", "Easy", 6, 0, 2},
                {-5, 7, "Lowest", "Very hard", 0, 3, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.quality);
        eng::Prefs::setInt("CurrentQualityLevel", r.quality);
        game::SaveFiles::saveInt("Difficulty", r.difficulty);
        // The log keeps growing over the rows, so each row compares the count with the one taken
        // before its own load.
        const int before = logs().count(eng::log::Level::Warning, "is out of range");
        load();
        EXPECT_EQ(get<eng::Text>("Canvas/QText").text, r.qualityText);
        EXPECT_EQ(get<eng::Text>("Canvas/DText").text, r.difficultyText);
        // The clamped value must replace the stored one, or the same warning would return each
        // time the screen opens.
        EXPECT_EQ(eng::Prefs::getInt("CurrentQualityLevel", -9), r.storedQuality);
        EXPECT_EQ(game::SaveFiles::loadInt("Difficulty", -9), r.storedDifficulty);
        EXPECT_EQ(logs().count(eng::log::Level::Warning, "is out of range") - before, r.warnings);
    }
}

TEST_F(SettingsScreenTest, ArrowsStepTheShownValueAndStopAtTheEnds) {
    load();
    // The right arrow (State −1) raises, the left arrow (+1) lowers.
    struct Row {
        // The steps start from the default level 2. The right arrow stays usable at 3 and 4 and is
        // switched off at 5, where the test stops raising.
        int quality;  // after the step
        bool next, back;
    } quality[] = {{3, true, true}, {4, true, true}, {5, false, true}};
    for (const Row& r : quality) {
        settings().ChangeQuality(-1);
        EXPECT_EQ(eng::Quality::current(), r.quality);
        EXPECT_EQ(eng::Prefs::getInt("CurrentQualityLevel", -1), r.quality);
        EXPECT_EQ(get<eng::Text>("Canvas/QText").text, eng::Quality::names()[size_t(r.quality)]);
        EXPECT_EQ(interactable("Canvas/QNext"), r.next);
        EXPECT_EQ(interactable("Canvas/QBack"), r.back);
    }
    // Five steps down from 5 reach exactly 0, where the left arrow is switched off and the right
    // one is usable again.
    for (int i = 0; i < 5; ++i) settings().ChangeQuality(1);
    EXPECT_EQ(eng::Quality::current(), 0);
    EXPECT_FALSE(interactable("Canvas/QBack"));
    EXPECT_TRUE(interactable("Canvas/QNext"));

    // The rows build on each other, starting from the default 1: up to 2 and 3, then down to 2, 1
    // and 0. The last row passes State 0, which must leave both the value and the arrows as they
    // were.
    struct DRow {
        int state, difficulty;
        const char* text;
        bool next, back;
    } difficulty[] = {{-1, 2, "Hard", true, true},  {-1, 3, "Very hard", false, true},
                      {1, 2, "Hard", true, true},   {1, 1, "Normal", true, true},
                      {1, 0, "Easy", true, false},  {0, 0, "Easy", true, false}};
    for (const DRow& r : difficulty) {
        settings().ChangeDifficulty(r.state);
        EXPECT_EQ(game::SaveFiles::loadInt("Difficulty", -1), r.difficulty);
        EXPECT_EQ(get<eng::Text>("Canvas/DText").text, r.text);
        EXPECT_EQ(interactable("Canvas/DNext"), r.next);
        EXPECT_EQ(interactable("Canvas/DBack"), r.back);
    }
}

TEST_F(SettingsScreenTest, SlidersSetTheMixerAndStoreTheirValues) {
    load();
    // setValue fires the slider's onValueChanged event, which calls SetAudioVolume with the new
    // value. The mixer and the stored preference are therefore both reached through the scene's
    // wiring.
    get<eng::Slider>("Canvas/Sound").setValue(-20);
    get<eng::Slider>("Canvas/Music").setValue(-30);
    EXPECT_FLOAT_EQ(mixer("SoundVolume"), -20);
    EXPECT_FLOAT_EQ(mixer("MusicVolume"), -30);
    EXPECT_FLOAT_EQ(eng::Prefs::getFloat("SoundVolume", 1), -20);
    EXPECT_FLOAT_EQ(eng::Prefs::getFloat("MusicVolume", 1), -30);
    // The music volume stored is the slider's value, not the argument.
    settings().SetMusicVolume(-5);
    // The slider still stands at −30 from above, so the mixer follows the argument while the
    // preference keeps the slider's value.
    EXPECT_FLOAT_EQ(mixer("MusicVolume"), -5);
    EXPECT_FLOAT_EQ(eng::Prefs::getFloat("MusicVolume", 1), -30);

    // Kept after a restart and applied when the screen starts.
    restart();
    // The mixer is moved away from the stored −20 first. Without this, a value left over from
    // before the restart could pass for one applied by the screen.
    eng::AudioMixer::main()->setFloat("SoundVolume", 0);
    load();
    EXPECT_FLOAT_EQ(get<eng::Slider>("Canvas/Sound").value, -20);
    EXPECT_FLOAT_EQ(mixer("SoundVolume"), -20);
}

TEST_F(SettingsScreenTest, HeldBackKeyShowsTheQuitPanelThenQuits) {
    load();
    // No key release follows, so the key counts as held during both frames below.
    eng::ScriptedInput(engine()).keyDown(eng::Key::Escape);
    stepFrames(1);
    // The panel is inactive in the scene, so this check relies on find() passing over inactive
    // objects.
    EXPECT_TRUE(find("Canvas/Quit") != nullptr);
    EXPECT_FALSE(engine().quitRequested());
    stepFrames(1);  // still held
    // The second frame sees the key down with the panel already open, and that is enough to ask
    // for quitting; no second press is needed.
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(SettingsScreenTest, QualityCompanionsApplyWithoutStoring) {
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "AtStart", "CurrentQualityTier": 1}]}]})")
                  .errors,
              0);
    EXPECT_EQ(eng::Quality::current(), 1);
    // OptionsButtons reads its own key, "CurrentGraphicsOptions". In the next scene both
    // companions are present, and the stored 5 must win over the tier 1 that AtStart applies.
    eng::Prefs::setInt("CurrentGraphicsOptions", 5);
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "AtStart", "CurrentQualityTier": 1},
        {"type": "OptionsButtons"}]}]})")
                  .errors,
              0);
    EXPECT_EQ(eng::Quality::current(), 5);
    const char* ops[] = {"Lowest", "VeryLow", "Low", "Medium", "High", "VeryHigh", "Highest"};
    for (int i = 0; i < 7; ++i) {
        // Called by name, the way a scene event calls it, so the test also covers the registration
        // of each method. The order of the names is the order of the levels, which makes the index
        // the expected level.
        ASSERT_TRUE(eng::invokeMethod(*find("A"), "OptionsButtons", ops[i], {}));
        EXPECT_EQ(eng::Quality::current(), i) << ops[i];
    }
    // Neither companion may write the settings screen's key, or merely loading such a scene would
    // change the player's stored choice.
    EXPECT_FALSE(eng::Prefs::hasKey("CurrentQualityLevel"));
}

}  // namespace
