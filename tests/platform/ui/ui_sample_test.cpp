// The UiSample scene as a player meets it: headless with the mouse and with fingers, and
// drawn under a virtual X display, where its text must come out crisp.
#include <gmock/gmock.h>

#include <fstream>

#include "platform/render/texture.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/run_process.h"
#include "support/ui_fixture.h"

namespace {

class UiSampleTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        loadAssetScene("UiSample");
        stepSeconds(1);  // entrances over
    }
    std::string status() { return get<eng::Text>("Canvas/Status").text; }
    eng::Vec2 centreOf(const std::string& path) { return screenRect(path).center(); }
};

TEST_F(UiSampleTest, MouseClicksButtonsAndTabs) {
    click(eng::kMouseLeft, centreOf("Canvas/Safe/Menu/Garage"));
    EXPECT_EQ(status(), "Clicked Garage");
    click(eng::kMouseLeft, centreOf("Canvas/Safe/Menu/Locked"));
    EXPECT_EQ(status(), "Clicked Garage");  // not interactable
    const eng::Vec2 pictureTab = centreOf("Canvas/Safe/Tabs/Strip/Tab1");
    click(eng::kMouseLeft, pictureTab);
    EXPECT_NE(find("Canvas/Safe/Tabs/Page1"), nullptr);
    EXPECT_EQ(find("Canvas/Safe/Tabs/Page0"), nullptr);
}

TEST_F(UiSampleTest, TwoFingersHoldThePadAndDragTheSlider) {
    const eng::Rect slider = screenRect("Canvas/Safe/Controls/Volume");
    down(0, centreOf("Canvas/Safe/Controls/Pad"));
    EXPECT_EQ(status(), "Pad held");
    down(1, {slider.min.x + slider.width() * 0.1f, slider.center().y});
    move(1, {slider.min.x + slider.width() * 0.25f, slider.center().y + 40});
    EXPECT_NEAR(get<eng::Slider>("Canvas/Safe/Controls/Volume").value, 0.25f, 1e-3);
    EXPECT_EQ(status(), "Volume 0.25");
    up(1, {0, 0});
    up(0, centreOf("Canvas/Safe/Controls/Pad"));
    EXPECT_EQ(status(), "Pad released");
}

TEST_F(UiSampleTest, TypingANameIsHeldToFourteenLetters) {
    click(0, centreOf("Canvas/Safe/Controls/Name"));
    events().textInput("Alexandra the Great");
    events().editKey(eng::EditKey::Return);
    stepFrames(1);
    EXPECT_EQ(status(), "Name: Alexandra the ");
}

TEST_F(UiSampleTest, WindowedScreenshotShowsCrispTextAndTheControls) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string file = (dataDir() / "uisample.png").string();
    // The buttons' entrances run in real time, and an unpaced window draws frames at any
    // rate: the shot waits for the state "no entrance is running" (the pulse never ends and
    // does not count), and the frame limit only stops a run where it never comes.
    const std::string script = (dataDir() / "shot.json").string();
    {
        std::ofstream f(script);
        f << R"({"scene": "UiSample", "steps": [
              {"frame": 1, "screenshot": ")"
          << file << R"(", "until": "tweens.ending", "equals": 0},
              {"frame": 1, "quit": true, "until": "tweens.ending", "equals": 0}]})";
    }
    const int code = test::runProcess(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", FLIPDRIVE_BINARY, "--script", script,
         "--frames", "3000", "--no-vsync", "--width", "1280", "--height", "720", "--log-level",
         "warning", "--data-dir", dataDir().string()},
        test::windowedEnv());
    ASSERT_EQ(code, 0) << "the windowed run failed or ended before its entrances did";
    auto shot = eng::Texture::fromFile(file);
    ASSERT_TRUE(shot.ok()) << shot.error();
    const eng::Texture& t = *shot.value();
    ASSERT_EQ(t.width(), 1280);
    ASSERT_EQ(t.height(), 720);
    // The same layout headless at that size tells where things are (y up → rows from the top).
    ui().setScreenSize({1280, 720});
    auto pixel = [&](eng::Vec2 p) { return t.pixel(int(p.x), 719 - int(p.y)); };
    const eng::Color bg = pixel({5, 360});
    EXPECT_NEAR(bg.r, 0.11f, 0.02f);
    // Left of the caption: covered once the button has grown to its full size.
    const eng::Color garage =
        pixel(screenRect("Canvas/Safe/Menu/Garage").center() - eng::Vec2(80, 0));
    EXPECT_NEAR(garage.b, 0.95f, 0.03f) << "the blue button";
    const eng::Color cell = pixel(screenRect("Canvas/Safe/Tabs/Page0/Cell0").min + eng::Vec2(4, 4));
    EXPECT_NEAR(cell.r, 0.86f, 0.03f) << "the first grid cell";

    // The title: white glyph cores on the background with few in-between pixels, as text
    // drawn on whole pixels at its own size looks (blurred text has mostly grey edges).
    const eng::Rect title = screenRect("Canvas/Title");
    int white = 0, edge = 0;
    for (int y = int(title.min.y); y < int(title.max.y); ++y)
        for (int x = int(title.min.x); x < int(title.max.x); ++x) {
            const float l = t.pixel(x, 719 - y).g;
            if (l > 0.9f)
                ++white;
            else if (l > 0.3f)
                ++edge;
        }
    EXPECT_GT(white, 2000) << "title text is drawn";
    EXPECT_LT(edge, white) << "title text is sharp";
}

}  // namespace
