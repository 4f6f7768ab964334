// The small interface helpers: the safe-area fitter, the cursor on the failed screen,
// keeping an object across loads, and the link buttons.
#include <gmock/gmock.h>

#include "menus/buttons.h"
#include "menus/cursor_visible.h"
#include "menus/safe_area_fitter.h"
#include "platform/app/app.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/cursor.h"
#include "support/ui_fixture.h"

namespace {

// Small scenes written as JSON text are loaded, frames are stepped, and the tests read back what
// the components left behind: anchors, cursor state, active scene, opened links and log counts.
// The last two cases ask the application layer directly, without a scene. Where command-line
// options matter, restart() comes first, because components read the resulting state when their
// scene is created. find() does not see inactive objects, and several checks rely on that to tell
// shown from hidden.
class InterfaceHelpersTest : public test::UiFixture {};

TEST_F(InterfaceHelpersTest, SafeAreaFitterAnchorsToTheNotchedPhonesSafeArea) {
    restart({"--safe-area", "0,80,1080,2200"});
    // The size is set after the restart and before the load, because the fitter works out its
    // anchors from the screen size and the safe area at creation.
    ui().setScreenSize({1080, 2340});
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Safe", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "SafeAreaFitter"}]}]}]})");
    auto& rt = get<eng::RectTransform>("Canvas/Safe");
    EXPECT_NEAR(rt.anchorMin.x, 0, 1e-4);
    // The option gives x, y, width and height in pixels, with y counted from the bottom. The lower
    // anchor is 80 / 2340 = 0.0342 and the upper one (80 + 2200) / 2340 = 0.9744, both rounded,
    // hence the tolerance of 1e-4.
    EXPECT_NEAR(rt.anchorMin.y, 0.0342, 1e-4);
    EXPECT_NEAR(rt.anchorMax.x, 1, 1e-4);
    EXPECT_NEAR(rt.anchorMax.y, 0.9744, 1e-4);
    // Set once at creation: a later change of the screen leaves the anchors.
    ui().setScreenSize({2340, 1080});
    stepFrames(1);
    EXPECT_NEAR(rt.anchorMax.y, 0.9744, 1e-4);
    // Anchors are fractions, so the rectangle still scales with the new height although they stay
    // put: 0.97436 × 1080 is about 1052. With a sizeDelta of zero the edges lie exactly on the
    // anchors.
    EXPECT_NEAR(screenRect("Canvas/Safe").max.y, 0.97436f * 1080, 0.1);
}

TEST_F(InterfaceHelpersTest, SafeAreaFitterSeesTheScreenSizeOfTheCommandLineAtCreation) {
    // Nothing sets the screen by hand: the fitter of the first scene reads --width and
    // --height.
    restart({"--width", "1080", "--height", "2340", "--safe-area", "0,80,1080,2200"});
    EXPECT_EQ(ui().screenSize(), eng::Vec2(1080, 2340));
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Safe", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "SafeAreaFitter"}]}]}]})");
    auto& rt = get<eng::RectTransform>("Canvas/Safe");
    EXPECT_NEAR(rt.anchorMin.y, 80.0f / 2340, 1e-5);
    EXPECT_NEAR(rt.anchorMax.y, 2280.0f / 2340, 1e-5);
    EXPECT_NEAR(rt.anchorMax.x, 1, 1e-5);
    stepFrames(1);
    EXPECT_NEAR(screenRect("Canvas/Safe").max.y, 2280, 0.1);
}

TEST_F(InterfaceHelpersTest, CursorVisibleShowsTheCursorInTheMenuAndOnTheFailedScreen) {
    // Hidden beforehand, so that a visible cursor can only be the component's doing.
    ui().setCursorVisible(false);
    loadSceneText(
        R"({"objects": [{"name": "Menu", "components": [{"type": "CursorVisible", "MainMenu": true}]}]})");
    stepFrames(1);
    EXPECT_TRUE(eng::Cursor::visible());

    ui().setCursorVisible(false);
    // In a level the component sits on the failed screen, created when that is first shown.
    loadSceneText(R"({"objects": [{"name": "FailedScreen", "active": false, "children": [
        {"name": "Shortcuts", "components": [{"type": "CursorVisible"}]}]}, {"name": "LoadingScreenStatic", "active": true}]})");
    // The component's parent is inactive, so two frames pass without it showing the cursor or
    // logging.
    stepFrames(2);
    EXPECT_FALSE(eng::Cursor::visible());
    EXPECT_EQ(logs().count(eng::log::Level::Info, "FailedScreen is active, new code is working"),
              0);
    eng::GameObject* failed = find("FailedScreen");
    ASSERT_EQ(failed, nullptr);  // inactive: not found by name
    // The root list includes inactive objects, which makes it the way to reach the screen that
    // find() misses.
    for (auto* r : engine().rootObjects())
        if (r->name() == "FailedScreen") r->setActive(true);
    stepFrames(3);
    EXPECT_TRUE(eng::Cursor::visible());
    // The line is logged once per frame while the screen is active. The count was 0 before, so
    // three frames give exactly 3.
    EXPECT_EQ(logs().count(eng::log::Level::Info, "FailedScreen is active, new code is working"),
              3);
}

TEST_F(InterfaceHelpersTest, FailedScreenShortcutsLoadTheMenuOrReloadTheLevel) {
    const char* level = R"({"objects": [{"name": "FailedScreen", "children": [
        {"name": "Shortcuts", "components": [{"type": "CursorVisible"}]}]},
        {"name": "LoadingScreenStatic", "children": [{"name": "Picture"}]}]})";
    scenes().addScene("MainMenu", test::json(R"({"objects": [{"name": "Menu"}]})"));
    scenes().addScene("Level", test::json(level));
    // The order fixes the build indexes, MainMenu 0 and Level 1. Reloading by index needs the
    // level to be in this list.
    scenes().setBuildList({"MainMenu", "Level"});
    // The level starts with its loading screen active. It has to be switched off first, or finding
    // it after the shortcut would prove nothing.
    auto hideLoading = [&] {
        for (auto* r : engine().rootObjects())
            if (r->name() == "LoadingScreenStatic") r->setActive(false);
    };
    eng::ScriptedInput in(engine());

    // The handbrake goes to the main menu.
    scenes().loadScene("Level");
    stepFrames(1);
    hideLoading();
    in.buttonDown("Handbrake");
    // This one frame takes in the press and starts the load. The old level is still there
    // afterwards, so its loading screen can be checked before the next frames bring in the menu.
    stepFrames(1);
    EXPECT_NE(find("LoadingScreenStatic"), nullptr);  // shown while loading
    in.buttonUp("Handbrake");
    stepFrames(3);
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");

    // Pulling back on "Vertical" reloads the level by its build index.
    scenes().loadScene("Level");
    stepFrames(1);
    find("FailedScreen/Shortcuts")->setName("Marked");  // a fresh copy will not carry this
    in.setAxisRaw("Vertical", -1);
    stepFrames(1);
    // Released after one frame, because the reloaded level has its failed screen active from the
    // start and would read the same pull again.
    in.setAxisRaw("Vertical", 0);
    stepFrames(3);
    EXPECT_EQ(scenes().activeSceneName(), "Level");
    // The scene name is the same before and after a reload, so only the loss of the renamed object
    // shows that a new copy was made.
    EXPECT_EQ(find("FailedScreen/Marked"), nullptr);
    EXPECT_NE(find("FailedScreen/Shortcuts"), nullptr);
    // A lower bound: each of the two loads contributes at least one line, but the number of frames
    // before a scene is swapped out is not pinned down.
    EXPECT_GE(logs().count(eng::log::Level::Info, "FailedScreen is active, new code is working"),
              2);
}

TEST_F(InterfaceHelpersTest, CursorVisibleWithoutAFailedScreenDoesNothing) {
    // There is neither the MainMenu flag nor an object called FailedScreen here, so the cursor
    // must still be hidden after three frames.
    ui().setCursorVisible(false);
    loadSceneText(
        R"({"objects": [{"name": "Lonely", "components": [{"type": "CursorVisible"}]}]})");
    stepFrames(3);
    EXPECT_FALSE(eng::Cursor::visible());
}

TEST_F(InterfaceHelpersTest, DontDestroyKeepsItsTreeAcrossLoads) {
    loadSceneText(
        R"({"objects": [{"name": "Keeper", "children": [{"name": "Marker", "components": [{"type": "DontDestroy"}]}]},
        {"name": "Plain"}]})");
    loadSceneText(R"({"objects": [{"name": "Next"}]})", "Other");
    // The component sits on the child, yet the lookup goes through the parent, so this also proves
    // that the root survived the load.
    EXPECT_NE(find("Keeper/Marker"), nullptr);
    EXPECT_EQ(find("Plain"), nullptr);
}

TEST_F(InterfaceHelpersTest, LinkButtonsOpenTheirSettingsLinks) {
    loadSceneText(
        R"({"objects": [{"name": "About", "components": [{"type": "Buttons", "Blog": "ftp://example.org/x"}]}]})");
    auto& b = get<game::Buttons>("About");
    const auto* links = eng::App::setting("Links");
    ASSERT_TRUE(links && links->is_object());
    EXPECT_EQ(b.Website, b.BrindlecoveWebsite);
    EXPECT_EQ(b.Mail.rfind("mailto:", 0), 0u);
    // The list of opened links belongs to the application and not to the scene, so the checks
    // count from its present length.
    const size_t before = eng::App::openedUrls().size();
    b.BrindlecoveWebsiteButton();
    b.WebsiteButton();
    b.MailButton();
    b.FacebookButton();
    b.TwitterButton();
    b.InstagramButton();
    b.YouTubeButton();
    b.DiscordButton();
    b.BlogButton();  // the scene gave it a scheme that is not opened
    const auto& opened = eng::App::openedUrls();
    // Nine buttons are pressed and eight links open. The order of the presses gives the indexes:
    // the first is at before + 0 and Discord, the eighth, at before + 7. The blog link adds a
    // warning instead of an entry.
    ASSERT_EQ(opened.size() - before, 8u);
    EXPECT_EQ(opened[before], links->at("BrindlecoveWebsite").get<std::string>());
    EXPECT_EQ(opened[before + 7], links->at("Discord").get<std::string>());
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "not opening"), 1);
}

TEST_F(InterfaceHelpersTest, OnlyWebStoreAndMailLinksAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme is matched without regard to case, so HTTP passes. A space or line break makes a
    // link fail even behind an allowed scheme, and so does a scheme with nothing after it.
    for (Case c :
         {Case{"https://flipdrive.example.org/", true}, Case{"HTTP://x.org", true},
          Case{"market://details?id=org.flipdrive.game", true},
          Case{"mailto:care@example.org", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"-a https://x.org", false},
          Case{"https://x.org/a b", false}, Case{"https://x.org/\n", false}, Case{"https:", false},
          Case{"https://", false}, Case{"", false}, Case{"noscheme", false}})
        EXPECT_EQ(eng::App::isAllowedUrl(c.url), c.ok) << c.url;
    // A refused link comes back as a failed result, which the caller can test.
    EXPECT_FALSE(eng::App::openUrl("file:///etc/passwd").ok());
}

TEST_F(InterfaceHelpersTest, PlatformIdentityFollowsTheCommandLine) {
    EXPECT_EQ(eng::App::platform(), eng::RuntimePlatform::Desktop);
    EXPECT_FALSE(eng::App::isEditor());
    EXPECT_EQ(eng::App::internetReachability(),
              eng::NetworkReachability::NotReachable);  // headless
    EXPECT_EQ(eng::App::packageIdentifier(), "org.flipdrive.game");
    // The defaults had to be checked before this restart: --touch and --dev turn on the two
    // answers below.
    restart({"--touch", "--dev"});
    EXPECT_TRUE(eng::App::isTouch());
    EXPECT_TRUE(eng::App::isEditor());
    // Quitting is only a request recorded in the engine, which is why the engine can still be
    // asked about it on the next line.
    eng::App::quit();
    EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
