// The achievement card on the shipped driving screen, shown by a trigger volume when a car
// body tagged "Player" is put inside it; the notification panel with the real wallet and
// experience components.
#include "audiofx/achievements.h"

#include <gtest/gtest.h>

#include "audiofx/notification_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "persistence/save_files.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animator.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"

namespace {

// A floating two-box body (like a car: several colliders, one body) and a prop, both away
// from the volume at first.
const char* kScene = R"({"objects": [
  {"template": "UI/DrivingHud"},
  {"name": "Card Volume", "position": [0, 0, 20], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 6]},
    {"type": "AudioSource", "clip": "tone:600:0.3", "playOnAwake": false},
    {"type": "Achievements", "Vibration": 0, "Text": "Big air",
     "Anim": "#DrivingHud/Achievement Card", "SFX": "#Card Volume",
     "NotificationText": "#DrivingHud/Achievement Card/Text",
     "NameNotifText": "#DrivingHud/Achievement Card/Name",
     "NotificationIcon": "#DrivingHud/Achievement Card/Icon"}]},
  {"name": "Car", "tag": "Player", "components": [
    {"type": "Rigidbody", "mass": 1000, "useGravity": false},
    {"type": "BoxCollider", "size": [1.6, 0.6, 3.8]},
    {"type": "BoxCollider", "size": [1.3, 0.5, 2], "center": [0, 0.5, 0]}]},
  {"name": "Prop", "position": [10, 0, 0], "components": [
    {"type": "Rigidbody", "mass": 10, "useGravity": false},
    {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}
]})";

// load must come first in a test, because it looks up the two components the checks read. A test
// then moves a body into the volume and looks at the card's state, its texts, the sound and the
// rumble count.
class AchievementsTest : public test::EngineFixture {
  protected:
    void load() {
        // Loading must report no errors, since the volume refers to the card and its texts by path
        // and a wrong path would make the later checks meaningless.
        ASSERT_EQ(loadSceneText(kScene).errors, 0);
        stepFrames(1);
        card = find("DrivingHud/Achievement Card")->getComponent<eng::Animator>();
        sound = find("Card Volume")->getComponent<eng::AudioSource>();
    }
    // The target is the centre of the volume, which reaches from 17 to 23 along z. Setting the
    // position is not enough by itself: the frames let the physics notice the overlap and send the
    // event.
    void moveIn(const char* body) {
        find(body)->transform().setPosition({0, 0, 20});
        stepFrames(2);
    }
    // Forty units from the volume's centre, so a body 3.8 long is completely outside. Without a
    // real exit the next moveIn would not count as a new entry.
    void moveOut(const char* body) {
        find(body)->transform().setPosition({0, 0, -20});
        stepFrames(2);
    }
    std::string text(const char* path) {
        return find(std::string("DrivingHud/Achievement Card/") + path)->getComponent<eng::Text>()->text;
    }
    // A running count, used to tell how many times the card was triggered. The card's state cannot
    // show that, since a second entry while it is up leaves the state the same.
    uint64_t rumbles() { return eng::Input::current()->lastRumble().count; }
    // Owned by the scene and valid once load has run, like the sound below.
    eng::Animator* card = nullptr;
    eng::AudioSource* sound = nullptr;
};

TEST_F(AchievementsTest, ThePlayersCarShowsTheCardWithSoundForFourRealSeconds) {
    load();
    // Shows that the card is at rest before anything enters, so the state seen after the move is
    // due to the car.
    EXPECT_EQ(card->currentState(), "RestState");
    moveIn("Car");
    EXPECT_EQ(card->currentState(), "AchievementAppear");
    EXPECT_EQ(text("Text"), "Big air");
    // No name has been stored in this test, so the card shows the default.
    EXPECT_EQ(text("Name"), "Player");
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(rumbles(), 1u);  // one body, though two of its colliders came in
    engine().setTimeScale(0);  // the return runs on real time
    // The entry took two frames, so this is still short of four seconds. The 0.3 that follows
    // brings the total to about 4.1 and past the return. With the time scale at 0, a return on
    // game time would never come.
    stepSeconds(3.8);
    EXPECT_EQ(card->currentState(), "AchievementAppear");
    stepSeconds(0.3);
    EXPECT_EQ(card->currentState(), "RestState");
}

// The entries are about two seconds apart, so their returns would fall at about 4 and 6 seconds. A
// new entry does not put off the return already under way, which is why the card rests at 4
// although it was shown again at 2.
TEST_F(AchievementsTest, EveryEntryShowsItAgainAndTheFirstReturnStillComesFirst) {
    load();
    moveIn("Car");
    stepSeconds(2);
    moveOut("Car");
    // The second entry adds one rumble, because the car has left the volume completely in between.
    moveIn("Car");
    EXPECT_EQ(rumbles(), 2u);
    stepSeconds(2.0);  // 4 s after the first entry
    EXPECT_EQ(card->currentState(), "RestState");
    // The prop has a body and a collider but not the "Player" tag, so the volume has to ignore it.
    moveIn("Prop");  // anything else inside changes nothing
    EXPECT_EQ(card->currentState(), "RestState");
    EXPECT_EQ(rumbles(), 2u);
}

TEST_F(AchievementsTest, WithNotificationsOffOnlyTheSoundPlays) {
    // For both of these settings 1 means off. They are stored before the scene is loaded, so they
    // hold from the first frame.
    game::Preferences::set(game::keys::pref::NotificationsOptions, 1);
    game::Preferences::set(game::keys::pref::GamePadVibration, 1);
    load();
    moveIn("Car");
    EXPECT_EQ(card->currentState(), "RestState");
    // The sound does not depend on either setting. This also proves that the car was noticed, so
    // the resting card is not just a missed entry.
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(rumbles(), 0u);
}

TEST_F(AchievementsTest, ARenamedPlayerIsOnTheNextCard) {
    load();
    // Stored after the scene has loaded, so a name read once at creation and then kept would still
    // show the old one.
    game::Preferences::set(game::keys::pref::PlayerName, "Ace");
    stepFrames(1);
    moveIn("Car");
    EXPECT_EQ(text("Name"), "Ace");
}

// ---- the notification panel --------------------------------------------------------------

const char* kPanel = R"({"objects": [
  %WALLET%
  {"name": "Panel", "components": [
    {"type": "Animator", "states": [{"name": "Start", "clip": "animations/NotificationHidden"},
                                    {"name": "Notification", "clip": "animations/PopIn"}]},
    {"type": "NotificationManager", "NotificationName": "#Panel/Title", "Details": "#Panel/Details",
     "Coins": "#Panel/Coins", "Diamonds": "#Panel/Diamonds", "ExperiencePoints": "#Panel/XP",
     "animator": "#Panel"}],
   "children": [
    {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Details", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "-"}]},
    {"name": "Diamonds", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "-"}]},
    {"name": "XP", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "-"}]}]}
]})";

// The same panel is loaded with or without the components that hold the totals. `panel` is set by
// load and belongs to the scene.
class NotificationTest : public test::EngineFixture {
  protected:
    void load(bool wallet) {
        std::string scene = kPanel;
        // 8 is the length of the placeholder. The inserted object ends with a comma because the
        // panel follows it in the array, and an empty text leaves the panel as the sole entry.
        scene.replace(scene.find("%WALLET%"), 8,
                      wallet ? R"({"name": "Wallet", "components": [{"type": "CurrencyManager"},
                                  {"type": "LevellingSystem", "InGame": true}]},)"
                             : "");
        ASSERT_EQ(loadSceneText(scene).errors, 0);
        stepFrames(1);
        panel = find("Panel")->getComponent<game::NotificationManager>();
    }
    std::string text(const char* child) {
        return find(std::string("Panel/") + child)->getComponent<eng::Text>()->text;
    }
    game::NotificationManager* panel = nullptr;
};

TEST_F(NotificationTest, ShowsTheTitleDetailsAndWholeTotals) {
    // Stored before load so that the components find them when they are created. The fractions
    // test rounding to the nearest whole number: 12.6 gives 13 where cutting off would give 12,
    // 2.4 gives 2, and 99.5 gives 100.
    game::SaveFiles::save(game::keys::save::Coins, 12.6f);
    game::SaveFiles::save(game::keys::save::Diamonds, 2.4f);
    game::SaveFiles::save(game::keys::save::ExperiencePoints, 99.5f);
    load(true);
    // The last two arguments may be null, and the texts and the animation then work without them.
    panel->StartNotification("Level up", "Level 2 reached", nullptr, nullptr);
    EXPECT_EQ(text("Title"), "Level up");
    EXPECT_EQ(text("Details"), "Level 2 reached");
    EXPECT_EQ(text("Coins"), "13");
    EXPECT_EQ(text("Diamonds"), "2");
    EXPECT_EQ(text("XP"), "100");
    EXPECT_EQ(find("Panel")->getComponent<eng::Animator>()->currentState(), "Notification");
    // The panel does not go back by itself within this test, so the return to the hidden state
    // comes from this call.
    panel->ResetAnimation();
    EXPECT_EQ(find("Panel")->getComponent<eng::Animator>()->currentState(), "Start");
}

TEST_F(NotificationTest, WithoutAWalletTheTotalsStayAsTheyAre) {
    load(false);
    // The call must cope with the missing components: the title is still written, while the totals
    // keep the "-" from the scene, which a written 0 would have replaced.
    panel->StartNotification("Hello", "There", nullptr, nullptr);
    EXPECT_EQ(text("Title"), "Hello");
    EXPECT_EQ(text("Coins"), "-");
    EXPECT_EQ(text("XP"), "-");
}

}  // namespace
