// Programs kept between runs, in a real GL context: these tests open a window, so without a
// display they run themselves again under Xvfb on Mesa's software renderer.
#include "platform/render/gl_program_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/window.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// True in the run that has a display; otherwise runs `filter` again under Xvfb and checks it
// passed (false: the caller returns, the outcome is already recorded).
bool withDisplay(const char* filter) {
    if (std::getenv("DISPLAY")) return true;
    if (!test::onPath("xvfb-run")) {
        ADD_FAILURE() << "xvfb-run is not installed";
        return false;
    }
    const auto run = test::runProcessCaptured(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", fs::read_symlink("/proc/self/exe").string(),
         std::string("--gtest_filter=") + filter},
        test::windowedEnv());
    EXPECT_EQ(run.code, 0) << run.output;
    return false;
}

const char* const kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* const kFs = R"(#version 330 core
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor * vec4(0.5, 0.25, 1.0, 1.0) + vec4(0.1); }
)";

// The window's pixel at its centre after a full-window triangle drawn with `p`.
std::vector<uint8_t> drawnWith(eng::GlProgram& p) {
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const float tri[] = {-1, -1, 3, -1, -1, 3};
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    p.use();
    p.set("uColor", eng::Vec4(0.8f, 0.6f, 0.4f, 1));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> px(4);
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    return px;
}

std::string readAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program linked once is kept, and the next build loads it instead of compiling: it draws
// the same pixel and answers for its uniforms. A kept file that was damaged (cut short,
// overwritten, bytes of the driver's program flipped, another program's file) is not used:
// the program is compiled and linked as before, still draws the same, and its file is
// written again whole. With no folder named nothing is kept.
TEST(GlProgramStoreTest, KeptProgramsLoadAndDamagedOnesAreMadeAgain) {
    if (!withDisplay("GlProgramStoreTest.KeptProgramsLoadAndDamagedOnesAreMadeAgain")) return;
    eng::WindowConfig cfg;
    cfg.width = 64;
    cfg.height = 64;
    std::string error;
    auto window = eng::Window::open(cfg, error);
    ASSERT_TRUE(window) << error;
    test::TempDir dir;
    const fs::path folder = dir.path() / "gl-programs";

    eng::glprograms::keepIn({});
    eng::GlProgram unkept;
    ASSERT_TRUE(unkept.build("test", kVs, kFs, error)) << error;
    const auto expected = drawnWith(unkept);
    EXPECT_FALSE(fs::exists(folder));

    eng::glprograms::keepIn(folder);
    {
        eng::GlProgram first;
        ASSERT_TRUE(first.build("test", kVs, kFs, error)) << error;
        EXPECT_EQ(drawnWith(first), expected);
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << "one file for the one program, no temporary left";
    const fs::path file = files.front();
    const std::string good = readAll(file);

    // The next build of the same sources loads the kept program.
    {
        GLuint id = glCreateProgram();
        EXPECT_TRUE(eng::glprograms::load(id, kVs, kFs));
        glDeleteProgram(id);
        eng::GlProgram loaded;
        ASSERT_TRUE(loaded.build("test", kVs, kFs, error)) << error;
        EXPECT_EQ(drawnWith(loaded), expected);
        EXPECT_NE(loaded.location("uColor"), -1);
    }

    // Other sources do not take this file.
    {
        GLuint id = glCreateProgram();
        EXPECT_FALSE(eng::glprograms::load(id, kVs, std::string(kFs) + "\n"));
        glDeleteProgram(id);
    }

    const struct {
        const char* what;
        std::function<std::string(std::string)> damage;
    } kDamage[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut short", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"a byte more", [](std::string s) { return s + "x"; }},
        {"not a kept program", [](std::string s) { return std::string(s.size(), 'z'); }},
        {"the driver's bytes flipped",
         [](std::string s) {
             for (size_t i = s.size() - s.size() / 4; i < s.size(); ++i)
                 s[i] = char(~s[i]);
             return s;
         }},
        {"a length past the end",
         [](std::string s) {
             for (int i = 0; i < 4; ++i)
                 s[8 + size_t(i)] = char(0xff);
             return s;
         }},
    };
    for (const auto& c : kDamage) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.damage(good);
        GLuint id = glCreateProgram();
        EXPECT_FALSE(eng::glprograms::load(id, kVs, kFs)) << c.what;
        glDeleteProgram(id);
        eng::GlProgram again;
        ASSERT_TRUE(again.build("test", kVs, kFs, error)) << c.what << ": " << error;
        EXPECT_EQ(drawnWith(again), expected) << c.what;
        EXPECT_EQ(readAll(file), good) << c.what << ": written again whole";
    }
    eng::glprograms::keepIn({});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
