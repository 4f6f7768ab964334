// The shipped main menu: it loads cleanly, every screen is reached from the main screen
// and back with the pointer, and every control of every screen lies inside the safe area
// on the smallest window, a desktop and a notched phone.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/image_server.h"
#include "menus/menu_screens.h"
#include "persistence/save_files.h"
#include "platform/net/remote_config.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

namespace {

// Loads the shipped MainMenu asset and works it as a player would: press() clicks the centre of a
// control's rectangle and shown() reads the current screen from MenuScreens. The two tables are
// walked with one index, so they must keep the same length and order: button i opens screen i.
// Saved values have to be written before the load, and time is stepped after most screen changes
// so that the entrance animations can finish.
const char* kScreens[] = {"Levels", "Garage", "Settings", "Profile", "Statistics", "WhatsNew"};
const char* kButtons[] = {"Levels", "Garage", "Settings", "Profile", "Statistics", "WhatsNew"};

class MainMenuSceneTest : public test::UiFixture {
  protected:
    // A failed ASSERT leaves only this helper and not the calling test, so later checks still run.
    // The rectangle is read at the moment of the click, and one more frame lets the menu react.
    void press(const std::string& path) {
        ASSERT_NE(find(path), nullptr) << path;
        click(1, screenRect(path).center());
        stepFrames(1);
    }
    // With no current screen this gives an empty name, so a comparison fails with a readable
    // message instead of following a null pointer.
    std::string shown() {
        auto* s = get<game::MenuScreens>("Canvas/Screens").current();
        return s ? s->name() : "";
    }
};

TEST_F(MainMenuSceneTest, LoadsWithoutErrorsOnTheMainScreen) {
    loadAssetScene("MainMenu");
    // Counts only what went wrong while loading. The log check after a second of running covers
    // errors raised later by the components.
    EXPECT_EQ(scenes().lastLoadErrors(), 0);
    stepSeconds(1);
    EXPECT_EQ(shown(), "Main");
    EXPECT_EQ(logs().count(eng::log::Level::Error, ""), 0);
}

TEST_F(MainMenuSceneTest, WalletBesideTheNameShowsTheStoredCoins) {
    game::SaveFiles::save(game::keys::save::Coins, 1250.f);
    loadAssetScene("MainMenu");
    stepFrames(2);
    // The coins are stored as a float, but the caption shows them without decimals.
    EXPECT_EQ(get<eng::Text>("Canvas/Safe/Main/News/Wallet/Coins").text, "1250");
}

TEST_F(MainMenuSceneTest, NewsPicturesArriveThroughTheImageServersOffline) {
    loadAssetScene("MainMenu");
    stepSeconds(1);
    auto* config = eng::RemoteConfig::of(engine());
    ASSERT_NE(config, nullptr);
    for (const char* name : {"NewsPicture", "SoonPicture"}) {
        SCOPED_TRACE(name);
        auto& server = get<game::ImageServer>(std::string("Canvas/Safe/Main/News/") + name);
        // The picture is read on the network worker: give it real time, a frame at a time.
        for (int i = 0; i < 500 && !server.finishedDownloading(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stepFrames(1);
        }
        // Wrapping one side in std::string compares the characters; two plain char pointers would
        // compare addresses.
        EXPECT_EQ(server.url, config->getString(name == std::string("NewsPicture") ? "NewsImage"
                                                                                    : "SoonImage"));
        EXPECT_TRUE(server.finishedDownloading());
        EXPECT_EQ(server.picturesShown(), 1);
        // Opaque white is the neutral tint, which shows the picture in its own colours.
        EXPECT_EQ(get<eng::RawImage>(std::string("Canvas/Safe/Main/News/") + name).color,
                  (eng::Color{1, 1, 1, 1}));
    }
}

TEST_F(MainMenuSceneTest, EveryScreenOpensFromTheMainScreenAndGoesBack) {
    loadAssetScene("MainMenu");
    stepSeconds(1);
    for (size_t i = 0; i < std::size(kScreens); ++i) {
        SCOPED_TRACE(kScreens[i]);
        press(std::string("Canvas/Safe/Main/Left/Menu/") + kButtons[i]);
        EXPECT_EQ(shown(), kScreens[i]);
        // Longer than the longest entrance animation, 0.45 s, so the next click meets a control
        // that has come to rest.
        stepSeconds(0.6);
        press(std::string("Canvas/Safe/") + kScreens[i] + "/Back");
        EXPECT_EQ(shown(), "Main");
        stepSeconds(0.6);
    }
    // The car details sit behind the garage.
    press("Canvas/Safe/Main/Left/Menu/Garage");
    press("Canvas/Safe/Garage/About");
    EXPECT_EQ(shown(), "Cars");
    stepSeconds(0.6);
    press("Canvas/Safe/Cars/AllCars/Row/Car 2");
    ASSERT_NE(find("Canvas/Safe/Cars/CarInfo"), nullptr);
    EXPECT_EQ(get<eng::Text>("Canvas/Safe/Cars/CarInfo/Card/Name").text, "Sports car");
    // The quit button asks first; staying closes the panel.
    press("Canvas/Safe/Cars/Back");
    stepSeconds(0.6);
    press("Canvas/Safe/Main/Left/Bottom/Quit");
    // The panel can be found only while it is active, so finding it means open and a null result
    // after Stay means closed.
    ASSERT_NE(find("Canvas/QuitPanel"), nullptr);
    press("Canvas/QuitPanel/Card/Stay");
    EXPECT_EQ(find("Canvas/QuitPanel"), nullptr);
    EXPECT_FALSE(engine().quitRequested());
}

TEST_F(MainMenuSceneTest, EveryControlFitsTheSafeAreaAtEverySize) {
    struct Size {
        float w, h;
        const char* safe;  // null: the whole screen
    } sizes[] = {{800, 600, nullptr},
                 {1280, 720, nullptr},
                 {2560, 1440, nullptr},
                 {2340, 1080, "90,0,2160,1080"}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        // Each size gets a fresh engine, because the safe area comes from the command line and
        // must not carry over from the size before.
        if (s.safe)
            restart({"--safe-area", s.safe});
        else
            restart();
        ui().setScreenSize({s.w, s.h});
        loadAssetScene("MainMenu");
        const eng::Rect safe = ui().safeArea();
        for (const char* screen : {"Main", "Levels", "Garage", "Cars", "Settings", "Profile",
                                   "Statistics", "WhatsNew"}) {
            // The screens not shown are inactive and find() would miss them, so the lookup goes
            // through the transform of their active parent.
            get<game::MenuScreens>("Canvas/Screens")
                .Show(&find("Canvas/Safe")->transform().find(screen)->gameObject());
            stepSeconds(1);
            // Brings the rectangles up to date before they are measured.
            ui().layout();
            int controls = 0;
            for (eng::Selectable* c : engine().findAll<eng::Selectable>()) {
                const eng::Rect r = c->gameObject().getComponent<eng::RectTransform>()->screenRect();
                ++controls;
                // Half a pixel of slack on each side allows for rounding in the layout.
                EXPECT_GE(r.min.x, safe.min.x - 0.5f) << c->gameObject().path();
                EXPECT_GE(r.min.y, safe.min.y - 0.5f) << c->gameObject().path();
                EXPECT_LE(r.max.x, safe.max.x + 0.5f) << c->gameObject().path();
                EXPECT_LE(r.max.y, safe.max.y + 0.5f) << c->gameObject().path();
                // Big enough for a thumb on a phone: 40 px at the least.
                EXPECT_GE(std::min(r.width(), r.height()), 40 * s.h / 1080) << c->gameObject().path();
            }
            // Without any control the loop above would pass without having checked anything.
            EXPECT_GT(controls, 0) << screen;
        }
    }
}

}  // namespace
