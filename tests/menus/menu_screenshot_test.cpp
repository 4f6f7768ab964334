// The themed screens drawn where their layout puts them and in the theme's colours: a
// windowed run of the game takes a picture once the screen has settled (the entrance
// animations finished, the level's curtain lifted), and the headless engine lays the same
// screen out at the same size and safe area. The main screen's play button must show the
// accent inside its rectangle (and not beside it), the pause card the panel colour, on a
// desktop window, a notched phone and a 4:3 screen.
#include <cmath>
#include <fstream>
#include <sstream>

#include "levelflow/screens_manager.h"
#include "platform/data/resources.h"
#include "platform/render/texture.h"
#include "support/run_process.h"
#include "support/ui_fixture.h"

namespace {

struct Screen {
    const char* name;
    int width, height;
    const char* safeArea;  // "" for none
};

class MenuScreenshotTest : public test::UiFixture, public testing::WithParamInterface<Screen> {
  protected:
    /// A colour of assets/ui/theme.json by name ("#rrggbb" or "#rrggbbaa").
    static eng::Color themeColour(const std::string& name) {
        auto theme = eng::Resources::json("ui/theme.json");
        EXPECT_TRUE(theme.ok());
        if (!theme.ok()) return {};
        const std::string hex = (*theme.value())["colors"][name].get<std::string>();
        auto channel = [&](size_t i) { return float(std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16)) / 255.f; };
        return {channel(0), channel(1), channel(2), 1};
    }

    /// Runs the game in a window at this size and returns its picture, taken at the first
    /// frame from `fromFrame` on where `until` reads `equals`.
    std::shared_ptr<eng::Texture> shoot(const std::string& tag, const std::string& scene,
                                        const std::string& calls, const std::string& until,
                                        const std::string& equals, int fromFrame) {
        const Screen& s = GetParam();
        const std::string w = std::to_string(s.width), h = std::to_string(s.height);
        const std::string file = (dataDir() / (tag + ".png")).string();
        const std::string script = (dataDir() / (tag + ".json")).string();
        std::ofstream(script) << R"({"scene": ")" << scene << R"(", "frames": 100000, "steps": [)"
                              << calls << R"({"frame": )" << fromFrame << R"(, "screenshot": ")"
                              << file << R"(", "until": ")" << until << R"(", "equals": )" << equals
                              << R"(}, {"frame": )" << fromFrame + 1 << R"(, "quit": true, "until": ")"
                              << until << R"(", "equals": )" << equals << "}]}";
        std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 " + w + "x" + h + "x24",
                                      FLIPDRIVE_BINARY, "--script", script, "--log-level",
                                      "warning", "--data-dir", dataDir().string(), "--width", w,
                                      "--height", h};
        if (*s.safeArea) args.insert(args.end(), {"--safe-area", s.safeArea});
        EXPECT_EQ(test::runProcess(args, test::windowedEnv()), 0) << "the windowed run failed";
        auto shot = eng::Texture::fromFile(file);
        EXPECT_TRUE(shot.ok()) << shot.error();
        if (!shot.ok()) return nullptr;
        EXPECT_EQ(shot.value()->width(), s.width);
        EXPECT_EQ(shot.value()->height(), s.height);
        return shot.value();
    }

    /// The same size and safe area in the headless engine, with this scene loaded.
    void layOut(const std::string& scene) {
        const Screen& s = GetParam();
        std::vector<std::string> options{"--width", std::to_string(s.width), "--height",
                                         std::to_string(s.height)};
        if (*s.safeArea) options.insert(options.end(), {"--safe-area", s.safeArea});
        restart(options);
        loadAssetScene(scene);
        stepSeconds(1);  // past the entrance animations (at most 0.45 s)
    }

    /// The mean colour of a part of a rectangle (fractions of its width and height, y from
    /// its top), picture rows counted from the top.
    static eng::Color mean(const eng::Texture& t, const eng::Rect& r, float fx0, float fx1,
                           float fy0, float fy1) {
        const int x0 = int(r.min.x + r.width() * fx0), x1 = int(r.min.x + r.width() * fx1) + 1;
        const int y0 = int(r.max.y - r.height() * fy1), y1 = int(r.max.y - r.height() * fy0) + 1;
        float sr = 0, sg = 0, sb = 0;
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, t.height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, t.width()); ++x) {
                const eng::Color px = t.pixel(x, t.height() - 1 - y);
                sr += px.r, sg += px.g, sb += px.b, ++n;
            }
        EXPECT_GT(n, 0);
        return n ? eng::Color{sr / float(n), sg / float(n), sb / float(n), 1} : eng::Color{};
    }

    static float distance(eng::Color a, eng::Color b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }

    void expectInsideSafeArea(const eng::Rect& r, const char* what) {
        const eng::Rect safe = ui().safeArea();
        EXPECT_GT(r.width(), 8) << what;
        EXPECT_GE(r.min.x, safe.min.x - 0.5f) << what << " inside the safe area";
        EXPECT_LE(r.max.x, safe.max.x + 0.5f) << what << " inside the safe area";
        EXPECT_GE(r.min.y, safe.min.y - 0.5f) << what;
        EXPECT_LE(r.max.y, safe.max.y + 0.5f) << what;
    }
};

std::string str(eng::Color c) {
    std::ostringstream o;
    o << c.r << ", " << c.g << ", " << c.b;
    return o.str();
}

TEST_P(MenuScreenshotTest, PlayButtonIsDrawnInItsRectangleInTheAccent) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const char* path = "Canvas/Safe/Main/Left/Continue";
    auto shot = shoot("main", "MainMenu", "", "tweens.ending", "0", 2);
    ASSERT_NE(shot, nullptr);
    layOut("MainMenu");
    const eng::Rect r = screenRect(path);
    expectInsideSafeArea(r, path);

    // A band above the caption and its icon, and the column just above the button (the
    // button pulses from its top edge, so that edge stays put).
    const eng::Color accent = themeColour("accent");
    const eng::Color inside = mean(*shot, r, 0.3f, 0.9f, 0.1f, 0.22f);
    EXPECT_LT(distance(inside, accent), 0.14f)
        << "the play button in the accent: drawn " << str(inside) << ", accent " << str(accent);
    const eng::Rect above{{r.min.x + r.width() * 0.3f, r.max.y + 4}, {r.max.x - r.width() * 0.1f, r.max.y + 12}};
    const eng::Color outside = mean(*shot, above, 0, 1, 0, 1);
    EXPECT_GT(distance(outside, accent), 0.3f) << "nothing amber above the button: " << str(outside);
}

TEST_P(MenuScreenshotTest, PauseCardIsDrawnInItsRectangleInThePanelColour) {
    if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const char* path = "Canvas/PauseMenu/Panel";
    // Paused once the level's curtain has lifted; the picture is of the first frame with
    // the pause menu shown.
    auto shot = shoot("pause", "World1",
                      R"({"frame": 5, "call": "Canvas/ScreensManager.Pause", "until": "Canvas/FadeScreen.active", "equals": false}, )",
                      "Canvas/PauseMenu.active", "true", 6);
    ASSERT_NE(shot, nullptr);
    layOut("World1");
    get<game::ScreensManager>("Canvas").Pause();
    const eng::Rect r = screenRect(path);
    expectInsideSafeArea(r, path);

    // The card's margin beside its buttons, at mid height: the dark glass of the theme
    // (it lets a little of the veiled scene through).
    const eng::Color ink = themeColour("ink");
    for (float x : {0.015f, 0.94f}) {
        const eng::Color drawn = mean(*shot, r, x, x + 0.045f, 0.45f, 0.6f);
        EXPECT_LT(distance(drawn, ink), 0.07f)
            << "the pause card in the panel colour at " << x << ": drawn " << str(drawn)
            << ", ink " << str(ink);
    }
    // The amber resume button sits on the card, inside its rectangle.
    const eng::Rect resume = screenRect("Canvas/PauseMenu/Resume");
    EXPECT_TRUE(r.min.x < resume.min.x && resume.max.x < r.max.x && r.min.y < resume.min.y &&
                resume.max.y < r.max.y);
    const eng::Color button = mean(*shot, resume, 0.3f, 0.7f, 0.1f, 0.22f);
    EXPECT_LT(distance(button, themeColour("accent")), 0.14f) << "resume: " << str(button);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuScreenshotTest,
                         testing::Values(Screen{"desktop", 1280, 720, ""},
                                         // A 19.5:9 phone held sideways, 110 px notch strips.
                                         Screen{"phone", 2340, 1080, "110,0,2120,1080"},
                                         Screen{"fourByThree", 1024, 768, ""}),
                         [](const testing::TestParamInfo<Screen>& i) { return i.param.name; });

}  // namespace
