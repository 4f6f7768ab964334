// The driving HUD and the touch controls drawn where their layout puts them: the headless
// engine lays the screen out at the same size (and safe area) as a windowed run of the
// game, and the screenshot must show each element's colour inside its rectangle, on a
// desktop-sized window and on a notched phone-sized one, in a level scene and on the test
// track. The picture is taken once the level has faded in and a stunt caption is up
// (states the run waits for), whatever the speed of the frames.
#include <fstream>

#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "support/run_process.h"
#include "support/ui_fixture.h"

namespace {

enum class Look { Green, Red, Blue, Dark };

// The part of an element's rectangle that is sampled, as fractions of its width and of its
// height from the top: by default the middle half across, a band above the middle (labels
// sit in the middle of the pedals).
struct Band {
    float x0 = 0.25f, x1 = 0.75f, y0 = 0.12f, y1 = 0.3f;
};

struct Element {
    const char* path;
    Look look;
    Band band = {};
};

struct Case {
    const char* name;
    const char* scene;
    int width, height;
    const char* safeArea;  // "" for none
    // The state that says the level is on screen: its fade-in curtain gone, or, in a scene
    // without one, no entrance animation running.
    const char* ready;
    const char* readyValue;
    std::vector<Element> elements;
};

bool looksLike(Look look, float r, float g, float b) {
    switch (look) {
    case Look::Green: return g > r + 0.15f && g > b + 0.1f;
    case Look::Red: return r > g + 0.3f && r > b + 0.3f;
    case Look::Blue: return b > r + 0.25f && b > g;
    case Look::Dark: return r + g + b < 0.9f;
    }
    return false;
}

// What every driving screen shows: the health bar's fill, the pause button (where the
// level has a pause), the dial and, once a stunt is paid, the caption's panel.
std::vector<Element> hud(bool pause, std::vector<Element> touch) {
    std::vector<Element> e{{"DrivingHud/Health Bar/Area/Fill", Look::Green},
                           // the dial left of its number, below the marks
                           {"DrivingHud/Speedometer", Look::Dark, {0.15f, 0.3f, 0.62f, 0.78f}},
                           // the panel's left end, beside its centred texts
                           {"DrivingHud/Stunt Caption", Look::Dark, {0.03f, 0.12f, 0.2f, 0.8f}}};
    if (pause) e.push_back({"DrivingHud/Pause Button", Look::Dark});
    e.insert(e.end(), touch.begin(), touch.end());
    return e;
}

// The pedals carry their icon above the caption: sample them below it.
constexpr Band kBelowCaption{0.25f, 0.75f, 0.84f, 0.94f};
const std::vector<Element> kTestTrackTouch{{"Canvas/Gas", Look::Green, kBelowCaption},
                                           {"Canvas/Brake", Look::Red, kBelowCaption},
                                           {"Canvas/Handbrake", Look::Blue},
                                           {"Canvas/Gear", Look::Dark}};
const std::vector<Element> kLevelTouch{{"Canvas/TouchControls/Gas", Look::Green, kBelowCaption},
                                       {"Canvas/TouchControls/Brake", Look::Red, kBelowCaption},
                                       {"Canvas/TouchControls/Handbrake", Look::Blue},
                                       {"Canvas/TouchControls/Gear", Look::Dark}};
// A 19.5:9 phone held sideways with 110 px notch strips at both ends.
constexpr const char* kNotch = "110,0,2120,1080";

class HudScreenshotTest : public test::UiFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(HudScreenshotTest, ElementsAreDrawnInTheirLaidOutRectangles) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const Case& c = GetParam();
    const std::string w = std::to_string(c.width), h = std::to_string(c.height);
    std::vector<std::string> options{"--width", w, "--height", h, "--touch"};
    if (*c.safeArea) options.insert(options.end(), {"--safe-area", c.safeArea});
    restart(options);
    loadAssetScene(c.scene);
    stepFrames(3);

    const std::string file = (dataDir() / (std::string(c.name) + ".png")).string();
    const std::string script = (dataDir() / (std::string(c.name) + ".json")).string();
    const std::string ready = std::string(R"("frame": 1, "until": ")") + c.ready +
                              R"(", "equals": )" + c.readyValue;
    const std::string shown = R"("frame": 1, "until": "DrivingHud/Stunt Caption/Panel.active", "equals": true)";
    // Once the level is up, the stunt counters move as a back flip moves them; the picture
    // is taken in the first frame that starts with the caption shown.
    std::ofstream(script) << R"({"scene": ")" << c.scene << R"(", "frames": 100000, "steps": [)"
                          << "{" << ready << R"(, "set": "Player/StuntsManager.TotalBackFlipScore", "value": 1},)"
                          << "{" << ready << R"(, "set": "Player/StuntsManager.Coins", "value": 10},)"
                          << "{" << shown << R"(, "screenshot": ")" << file << R"("},)"
                          << "{" << shown << R"(, "quit": true}]})";
    std::vector<std::string> args{"xvfb-run", "-a", "-s",
                                  "-screen 0 " + w + "x" + h + "x24", FLIPDRIVE_BINARY,
                                  "--script", script, "--log-level", "warning", "--data-dir",
                                  dataDir().string()};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(test::runProcess(args, test::windowedEnv()), 0) << "the windowed run failed";
    auto shot = eng::Texture::fromFile(file);
    ASSERT_TRUE(shot.ok()) << shot.error();
    const eng::Texture& t = *shot.value();
    ASSERT_EQ(t.width(), c.width);
    ASSERT_EQ(t.height(), c.height);
    const eng::Rect safe = ui().safeArea();

    for (const Element& e : c.elements) {
        const eng::Rect r = screenRect(e.path);
        ASSERT_GT(r.width(), 8) << e.path;
        EXPECT_GE(r.min.x, safe.min.x - 0.5f) << e.path << " inside the safe area";
        EXPECT_LE(r.max.x, safe.max.x + 0.5f) << e.path << " inside the safe area";
        EXPECT_GE(r.min.y, safe.min.y - 0.5f) << e.path;
        EXPECT_LE(r.max.y, safe.max.y + 0.5f) << e.path;
        // Rows counted from the top in the picture.
        const Band& b = e.band;
        const int x0 = int(r.min.x + r.width() * b.x0), x1 = int(r.min.x + r.width() * b.x1);
        const int y0 = int(r.min.y + r.height() * b.y0), y1 = int(r.min.y + r.height() * b.y1) + 1;
        float sr = 0, sg = 0, sb = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const eng::Color px = t.pixel(x, c.height - 1 - y);
                sr += px.r, sg += px.g, sb += px.b, ++n;
            }
        ASSERT_GT(n, 0) << e.path;
        sr /= float(n), sg /= float(n), sb /= float(n);
        EXPECT_TRUE(looksLike(e.look, sr, sg, sb))
            << e.path << " drawn at its place: mean " << sr << ", " << sg << ", " << sb;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HudScreenshotTest,
    ::testing::Values(
        Case{"desktop_test_track", "TestTrack", 1280, 720, "", "tweens.ending", "0",
             hud(false, kTestTrackTouch)},
        Case{"desktop_level", "World1", 1280, 720, "", "Canvas/FadeScreen.active", "false",
             hud(true, kLevelTouch)},
        Case{"phone_level", "Training1", 2340, 1080, kNotch, "tweens.ending", "0",
             hud(true, kLevelTouch)},
        Case{"phone_test_track", "TestTrack", 2340, 1080, kNotch, "tweens.ending", "0",
             hud(false, kTestTrackTouch)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
