/*
 * Runs the named-sound registry inside a stepped engine: scene text is loaded, one frame is
 * stepped so that each entry gets its source, and sounds are then requested by name. The tests
 * reach the registry through the static AudioManager::audioManager, the same way other game code
 * does, and pick entries by index so that equal names can be told apart. Results are read from the
 * sources, the mixer's voice count and the captured log. Tests that need another scene or a
 * registry that has not started yet call restart() and load again.
 */
#include "audiofx/audio_manager.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_system.h"
#include "vehicle/car_system.h"
#include "support/engine_fixture.h"

namespace {

using game::AudioManager;

// A registry with two entries named "Hit", names differing only in case, and a loop.
const char* kRegistryScene = R"({"objects": [
  {"name": "Sounds", "components": [{"type": "AudioManager", "audioMixerGroup": "SFX", "Audios": [
    {"Name": "Hit", "audioClip": "tone:300:0.5", "Volume": 0.5},
    {"Name": "Hit", "audioClip": "tone:900:0.5", "Volume": 1.0},
    {"Name": "hit", "audioClip": "tone:600:0.5"},
    {"Name": "Engine", "audioClip": "tone:50:0.3", "Loop": true}
  ]}]},
  {"name": "Level"}
]})";

// Loads the registry under the scene name "Garage", the name the reload test later passes to
// loadScene.
class AudioManagerTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadSceneText(kRegistryScene, "Garage");
        stepFrames(1);  // start: the sources are made
    }
    AudioManager& registry() { return *AudioManager::audioManager; }
    // The index follows the order in kRegistryScene: 0 and 1 are the two "Hit" entries, 2 is
    // "hit", 3 is the looping "Engine". It dereferences audioSource, so it may be called only
    // after the start step.
    eng::AudioSource& source(int entry) { return *registry().Audios[size_t(entry)].audioSource; }
    int voices() { return eng::AudioSystem::of(engine())->mixer().activeVoices(); }
};

TEST_F(AudioManagerTest, StartMakesOneConfiguredSourcePerEntry) {
    ASSERT_TRUE(AudioManager::audioManager);
    // The sources sit on the registry's own object, and the duplicate "Hit" gets one too, hence
    // four.
    auto sources = find("Sounds")->getComponents<eng::AudioSource>();
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(source(0).volume, 0.5f);
    EXPECT_TRUE(source(3).loop);
    EXPECT_EQ(source(1).outputAudioMixerGroup->name(), "SFX");
    EXPECT_EQ(voices(), 0) << "nothing sounds until asked";
}

TEST_F(AudioManagerTest, DuplicateNamesUseTheFirstAndCaseMatters) {
    registry().PlaySound("Hit");
    EXPECT_TRUE(source(0).isPlaying());
    EXPECT_FALSE(source(1).isPlaying()) << "the second \"Hit\" is never reached";
    EXPECT_FALSE(source(2).isPlaying()) << "\"hit\" is another sound";
    registry().PlaySound("hit");
    EXPECT_TRUE(source(2).isPlaying());
    // Stopping looks the name up with the same case-sensitive match, so "hit" keeps playing.
    registry().StopSound("Hit");
    EXPECT_FALSE(source(0).isPlaying());
    EXPECT_TRUE(source(2).isPlaying());
}

TEST_F(AudioManagerTest, PlayingAgainRestartsInsteadOfASecondVoice) {
    registry().PlaySound("Hit");
    // Twelve frames of 1/60 s are 0.2 s, well inside the 0.5 s clip, so the second request meets a
    // sound that is still playing.
    stepFrames(12);
    EXPECT_NEAR(source(0).time(), 0.2, 0.01);
    registry().PlaySound("Hit");
    stepFrames(1);
    // One frame after the restart the position is about 0.017 s; without a restart it would be
    // 13/60, about 0.22 s.
    EXPECT_LT(source(0).time(), 0.02);
    EXPECT_EQ(voices(), 1);
}

TEST_F(AudioManagerTest, UnknownNameWarnsWithTheExactTextStopOfSilentEntryIsQuiet) {
    registry().PlaySound("Crash");
    EXPECT_EQ(logs().count(eng::log::Level::Warning,
                           "Sound Not Found! Crash   Make sure you spelled the name right and have "
                           "already added the sound"),
              1);
    EXPECT_EQ(logs().count(eng::log::Level::Error), 0) << "a warning, not an error";
    // Clears the "Crash" warning, so the count below belongs to StopSound alone.
    logs().clear();
    registry().StopSound("Engine");
    EXPECT_EQ(logs().count(eng::log::Level::Warning), 0);
}

TEST_F(AudioManagerTest, RequestsBeforeStartDoNothing) {
    // SetUp has already stepped the start frame, so a fresh engine is needed to catch a registry
    // that is created but not started.
    restart();
    loadSceneText(kRegistryScene, "Garage");
    ASSERT_TRUE(AudioManager::audioManager) << "registered at creation";
    AudioManager::audioManager->PlaySound("Hit");  // before the start step
    EXPECT_EQ(logs().count(eng::log::Level::Warning), 0);
    stepFrames(1);
    // The early request is dropped, not queued: once the source exists it is still silent.
    EXPECT_FALSE(AudioManager::audioManager->Audios[0].audioSource->isPlaying());
}

TEST_F(AudioManagerTest, ReloadingTheSceneKeepsTheFirstRegistryAndItsSounds) {
    // The address is kept to prove identity: after the reload the surviving registry must be this
    // very object.
    AudioManager* first = AudioManager::audioManager.get();
    registry().PlaySound("Engine");
    stepFrames(5);
    scenes().loadScene("Garage");
    stepFrames(2);
    auto all = engine().findAll<AudioManager>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(AudioManager::audioManager.get(), first);
    EXPECT_EQ(find("Sounds")->getComponents<eng::AudioSource>().size(), 4u)
        << "no sources added by the copy";
    EXPECT_TRUE(source(3).isPlaying()) << "a looping sound sounds on through the load";
    EXPECT_NE(find("Level"), nullptr) << "the rest of the new scene loaded";
}

TEST_F(AudioManagerTest, WithoutARegistryRequestsThroughTheInstanceDoNothing) {
    // A car asks for its backfire through the instance: heard while a registry lives ...
    const std::string car =
        R"({"name": "Car", "components": [{"type": "Rigidbody"}, {"type": "CarSystem"}]})";
    restart();
    loadSceneText(R"({"objects": [{"name": "Sounds", "components": [{"type": "AudioManager",
        "Audios": [{"Name": "Backfire", "audioClip": "tone:80:0.5"}]}]}, )" + car + "]}",
                  "Garage");
    stepFrames(1);
    ASSERT_TRUE(AudioManager::audioManager);
    auto* carSystem = find("Car")->getComponent<game::CarSystem>();
    ASSERT_NE(carSystem, nullptr);
    carSystem->DoBackFire(1);
    stepFrames(1);
    EXPECT_EQ(voices(), 1) << "the registry's Backfire entry";
    // ... and after it has gone the same request does nothing, quietly.
    restart();
    loadSceneText(R"({"objects": [)" + car + "]}", "Empty");
    stepFrames(1);
    EXPECT_FALSE(AudioManager::audioManager);
    // The car is looked up again because the earlier pointer belongs to the scene from before the
    // restart.
    carSystem = find("Car")->getComponent<game::CarSystem>();
    // Errors are compared with this baseline, so anything logged while loading does not count
    // against the request.
    const int errors = logs().count(eng::log::Level::Error);
    carSystem->DoBackFire(1);
    stepFrames(2);
    EXPECT_EQ(voices(), 0);
    EXPECT_EQ(carSystem->backfirePops(), 1) << "the car went on with its backfire";
    EXPECT_EQ(logs().count(eng::log::Level::Error), errors);
}

TEST_F(AudioManagerTest, SceneControlsCallTheOperationsByName) {
    const auto* type = eng::TypeRegistry::instance().find("AudioManager");
    ASSERT_NE(type, nullptr);
    // Looks the method up by its text name and passes the argument as a CallArg, with no
    // compile-time link to PlaySound.
    const auto* play = type->method("PlaySound");
    ASSERT_NE(play, nullptr);
    play->call(registry(), eng::CallArg::ofString("hit"));
    EXPECT_TRUE(source(2).isPlaying());
}

TEST_F(AudioManagerTest, TheShippedTemplateHasEveryRequestedName) {
    restart();
    loadSceneText(R"({"objects": [{"template": "Audio/AudioManager"}]})");
    stepFrames(1);
    ASSERT_TRUE(AudioManager::audioManager);
    for (const char* n : {"Backfire", "TireHit", "LightCrash", "HardCrash", "Scrape", "Horn",
                          "EngineStartUp", "EngineStop", "LevelFailed"}) {
        AudioManager::audioManager->PlaySound(n);
        // The not-found warning contains the requested name, so filtering warnings by that name
        // shows which entry the template lacks.
        EXPECT_EQ(logs().count(eng::log::Level::Warning, n), 0) << n;
    }
}

}  // namespace
