/*
 * Plays generated playlists of short tones through MusicPlayer and checks which song runs, when
 * the next one begins and what the HUD panel shows. Time passes by stepping frames of 1/60 s, so
 * song lengths translate directly into frame counts. The player is reached through the static
 * MusicPlayer::musicPlayer and outlives scene loads, so a test that needs a different playlist
 * must call restart() before loading it. The scene name matters as well, since it decides whether
 * the panel animates.
 */
#include "audiofx/music_player.h"

#include <gtest/gtest.h>

#include "audiofx/music_player_hud.h"
#include "platform/input/scripted_input.h"
#include "support/engine_fixture.h"

namespace {

using game::MusicPlayer;

// Builds a scene with one player and its HUD panel. Song i is titled "Song i" by "Band i" with a
// tone of 200 + 100 * i, so song 2 gets "tone:400"; a label can therefore be checked against the
// song number. Zero songs give an empty list.
std::string playerScene(int songs, bool shuffle, bool loop, double seconds = 0.5) {
    std::string list;
    for (int i = 0; i < songs; ++i) {
        if (i) list += ",";
        list += R"({"SongName": "Song )" + std::to_string(i) + R"(", "ArtistName": "Band )" +
                std::to_string(i) + R"(", "audioClip": "tone:)" + std::to_string(200 + 100 * i) +
                ":" + std::to_string(seconds) + "\"}";
    }
    // The source has playOnAwake off, so whatever sounds was started by the player. The animator
    // runs on unscaled time.
    return std::string(R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "playOnAwake": false, "outputAudioMixerGroup": "Music"},
        {"type": "MusicPlayer", "Shuffle": )") +
           (shuffle ? "true" : "false") + R"(, "Loop": )" + (loop ? "true" : "false") +
           R"(, "musicPlayerHud": "#Music/Panel", "Songs": [)" + list + R"(]}],
      "children": [{"name": "Panel", "components": [
        {"type": "Animator", "defaultState": "Hidden", "unscaledTime": true, "states": [
          {"name": "Hidden", "clip": "animations/NotificationHidden"},
          {"name": "ShowNotification", "clip": "animations/ShowNotification"}]},
        {"type": "MusicPlayerHud", "animator": "#Music/Panel", "SongName": "#Music/Panel/Title",
         "ArtistName": "#Music/Panel/Artist"}],
        "children": [{"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                     {"name": "Artist", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})";
}

// Both accessors dereference the static player, so a scene with a player must be loaded before
// they are used.
class MusicPlayerTest : public test::EngineFixture {
  protected:
    MusicPlayer& player() { return *MusicPlayer::musicPlayer; }
    game::MusicPlayerHud& hud() { return *player().musicPlayerHud; }
    /// Songs started over `seconds`, in order (each start is a change of the latest index
    /// or a restart seen as a new announcement or a new title).
    std::vector<int> playOrder(double seconds) {
        // The list opens with the song already playing, so callers step one frame first to let the
        // player start it.
        std::vector<int> order{player().currentSongNumber()};
        double t = 0;
        double lastPos = player().source()->time();
        while (t < seconds) {
            stepFrames(1);
            t += 1.0 / 60;
            const double pos = player().source()->time();
            // A start is recognised by the playback position falling: a half-second song climbs
            // towards 0.5 and drops back near 0. This also catches the same song starting again,
            // which a comparison of song numbers would miss.
            if (pos < lastPos) order.push_back(player().currentSongNumber());
            lastPos = pos;
        }
        return order;
    }
};

TEST_F(MusicPlayerTest, ShuffleWithTwoSongsAlternatesStartingWithTheSecond) {
    loadSceneText(playerScene(2, true, false), "Level");
    stepFrames(1);
    auto order = playOrder(2.9);  // about six songs of half a second
    ASSERT_GE(order.size(), 5u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(MusicPlayerTest, ShuffleNeverRepeatsASongDirectly) {
    loadSceneText(playerScene(4, true, false, 0.1), "Level");
    stepFrames(1);
    // Songs of 0.1 s take six or seven frames, so 360 frames give more than 50 starts; the bound
    // of 40 leaves slack.
    auto order = playOrder(6);
    ASSERT_GE(order.size(), 40u);
    std::vector<int> seen(4, 0);
    for (size_t i = 0; i < order.size(); ++i) {
        ++seen[size_t(order[i])];
        // The first entry has no predecessor to compare with.
        if (i) {
            EXPECT_NE(order[i], order[i - 1]) << i;
        }
    }
    for (int s : seen)
        EXPECT_GT(s, 0) << "every song comes round";
}

TEST_F(MusicPlayerTest, ListModeStartsAtTheFirstSongAndWraps) {
    loadSceneText(playerScene(3, false, false), "Level");
    stepFrames(1);
    // With half-second songs the starts fall near 0, 0.5, 1.0, 1.5 and 2.0 s, which gives the five
    // expected entries.
    auto order = playOrder(2.4);
    const std::vector<int> expected{0, 1, 2, 0, 1};
    ASSERT_GE(order.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(order[i], expected[i]) << i;
    // The labels are compared with the last song actually seen, because the order may run longer
    // than the expected list.
    EXPECT_EQ(player().SongName, "Song " + std::to_string(order.back()));
    EXPECT_EQ(hud().ArtistName->text, "Band " + std::to_string(order.back()));
}

TEST_F(MusicPlayerTest, TheNextSongStartsWithinAFrameOfTheEnd) {
    loadSceneText(playerScene(3, false, false), "Level");
    stepFrames(1);  // the first frame plays song 0 from the start step
    ASSERT_EQ(player().currentSongNumber(), 0);
    stepFrames(29);  // the song started after this frame's mixing: 29/60 s heard so far
    EXPECT_EQ(player().currentSongNumber(), 0);
    stepFrames(1);  // its last sample is mixed at the start of this frame
    EXPECT_EQ(player().currentSongNumber(), 1);
    EXPECT_TRUE(player().source()->isPlaying());
}

TEST_F(MusicPlayerTest, LoopRepeatsTheFirstSongAndAnnouncesOnce) {
    // Shuffle and Loop are both on, which shows that Loop wins: in 3 s the half-second song
    // repeats about six times under one announcement.
    loadSceneText(playerScene(3, true, true), "Level");
    stepFrames(1);
    const int first = player().currentSongNumber();
    stepSeconds(3);
    EXPECT_EQ(player().currentSongNumber(), first);
    EXPECT_TRUE(player().source()->isPlaying());
    EXPECT_EQ(hud().announcements(), 1);
}

TEST_F(MusicPlayerTest, PanelAnimatesOnlyOutsideTheMainMenu) {
    // The scene name alone makes this the main menu; the scene content is the same as in the level
    // tests.
    loadSceneText(playerScene(2, false, false), "MainMenu");
    stepFrames(1);
    EXPECT_EQ(hud().SongName->text, "Song 0") << "labels change on the main menu";
    EXPECT_EQ(hud().announcements(), 0);
    EXPECT_EQ(hud().animator->currentState(), "Hidden");
    // This scene holds no player, so the music and panel checked below are the ones carried over
    // from the menu.
    loadSceneText(R"({"objects": [{"name": "Track"}]})", "Level 1");
    // Long enough to pass the end of the half-second Song 0, so that Song 1 is announced while the
    // level is the current scene.
    stepSeconds(0.6);
    EXPECT_EQ(hud().SongName->text, "Song 1");
    EXPECT_EQ(hud().announcements(), 1) << "in a level the panel shows";
    EXPECT_EQ(hud().animator->currentState(), "ShowNotification");
}

TEST_F(MusicPlayerTest, SurvivesSceneLoadsAndASecondPlayerRemovesOnlyItself) {
    // Five-second songs keep the first song from ending during the test, so a drop in position
    // could only mean a restart.
    loadSceneText(playerScene(2, false, false, 5), "Level");
    stepFrames(1);
    MusicPlayer* first = &player();
    stepFrames(30);
    const double at = player().source()->time();
    loadSceneText(playerScene(2, false, false, 5), "Level");
    stepFrames(2);
    EXPECT_EQ(MusicPlayer::musicPlayer.get(), first);
    EXPECT_EQ(engine().findAll<MusicPlayer>().size(), 1u);
    // Two HUDs beside one player show that the second player removes just its own component, not
    // the object it sits on.
    EXPECT_EQ(engine().findAll<game::MusicPlayerHud>().size(), 2u)
        << "the copy's object and panel stay";
    EXPECT_GT(player().source()->time(), at) << "the music did not restart";
}

TEST_F(MusicPlayerTest, MusicIgnoresTheTimeScale) {
    loadSceneText(playerScene(2, false, false, 5), "Level");
    stepFrames(1);
    engine().setTimeScale(0);
    stepFrames(30);
    // One frame at normal speed plus 30 at time scale 0 still give 31/60, about 0.52 s. Music tied
    // to game time would have stayed near 0.02 s.
    EXPECT_NEAR(player().source()->time(), 31.0 / 60, 0.02);
}

TEST_F(MusicPlayerTest, EmptyAndSingleSongPlaylistsEnd) {
    loadSceneText(playerScene(0, true, false), "Level");
    stepFrames(3);
    EXPECT_FALSE(player().source()->isPlaying());

    for (bool shuffle : {true, false}) {
        // The player from the previous round survives scene loads and would win over the new one,
        // so each playlist needs a fresh engine.
        restart();
        loadSceneText(playerScene(1, shuffle, false), "Level");
        stepFrames(1);
        auto order = playOrder(1.2);
        EXPECT_GE(order.size(), 2u) << "the only song plays again";
        for (int s : order)
            EXPECT_EQ(s, 0);
    }
}

TEST_F(MusicPlayerTest, DevelopmentControlsOnlyInDeveloperMode) {
    loadSceneText(playerScene(3, false, false, 5), "Level");
    stepFrames(1);
    eng::ScriptedInput(engine()).keyDown(eng::Key::F8);
    stepFrames(1);
    EXPECT_EQ(player().currentSongNumber(), 0) << "ignored without --dev";

    restart({"--dev"});
    loadSceneText(playerScene(3, false, false, 5), "Level");
    stepFrames(1);
    eng::ScriptedInput in(engine());
    // Each press changes the clip and starts it from its beginning, not only the number.
    struct Press {
        eng::Key key;
        int song;
        const char* what;
    };
    // The rows form a chain, each starting from the song the row before left playing: 0, 1, 2, 0,
    // 0, 1, 0.
    const Press presses[] = {{eng::Key::F8, 1, "NextSong"},
                             {eng::Key::F8, 2, "NextSong"},
                             {eng::Key::F8, 0, "NextSong on the last song wraps to the first"},
                             {eng::Key::F7, 0, "PreviousSong on song 0 replays it"},
                             {eng::Key::F8, 1, "NextSong"},
                             {eng::Key::F7, 0, "PreviousSong"}};
    for (const Press& p : presses) {
        // Without this wait the position check below would prove little: a song that had not been
        // restarted would now stand past 0.5 s, far above the 2/60 limit.
        stepFrames(30);  // half a second into the song playing now
        in.keyDown(p.key);
        stepFrames(1);
        // The key is released so that the next row counts as a new press, even when it uses the
        // same key.
        in.keyUp(p.key);
        EXPECT_EQ(player().currentSongNumber(), p.song) << p.what;
        EXPECT_EQ(player().source()->clip, player().Songs[size_t(p.song)].audioClip)
            << p.what << ": the song's clip plays";
        EXPECT_LT(player().source()->time(), 2.0 / 60) << p.what << ": from its start";
        EXPECT_TRUE(player().source()->isPlaying()) << p.what;
    }
    stepFrames(1);
    in.keyDown(eng::Key::F5);
    stepFrames(1);
    EXPECT_TRUE(player().Shuffle) << "ShuffleMusic flips the mode";
    in.keyUp(eng::Key::F5).keyDown(eng::Key::F6);
    stepFrames(1);
    // Paused counts as not playing, so the late step moves straight on to another song.
    EXPECT_TRUE(player().source()->isPlaying());
    // Shuffle was switched on just above and does not repeat a song directly, so the song after 0
    // must be another one.
    EXPECT_NE(player().currentSongNumber(), 0);
}

}  // namespace

namespace {

// Which song the template starts with is left open, so the labels are compared with the player's
// own fields. The check for a non-empty name keeps two blank strings from passing as a match.
TEST_F(MusicPlayerTest, TheShippedPlayerShowsTheSongOnItsPanel) {
    loadSceneText(R"({"objects": [{"template": "Audio/MusicPlayer"}]})", "Level 1");
    stepFrames(1);
    ASSERT_TRUE(MusicPlayer::musicPlayer);
    EXPECT_TRUE(player().source()->isPlaying());
    EXPECT_EQ(player().source()->outputAudioMixerGroup->name(), "Music");
    EXPECT_EQ(hud().SongName->text, player().SongName);
    EXPECT_EQ(hud().ArtistName->text, player().ArtistName);
    EXPECT_FALSE(player().SongName.empty());
    EXPECT_EQ(hud().animator->currentState(), "ShowNotification");
}

}  // namespace
