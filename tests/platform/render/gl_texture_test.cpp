// Textures as the GL renderer uploads them, in a real GL context: these tests open a window,
// so without a display they run themselves again under Xvfb on Mesa's software renderer.
#include "platform/render/gl_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "platform/render/window.h"
#include "support/run_process.h"

namespace {

// True in the run that has a display; otherwise runs `filter` again under Xvfb and checks it
// passed (false: the caller returns, the outcome is already recorded).
bool withDisplay(const char* filter) {
    if (std::getenv("DISPLAY")) return true;
    if (!test::onPath("xvfb-run")) {
        ADD_FAILURE() << "xvfb-run is not installed";
        return false;
    }
    const auto run = test::runProcessCaptured(
        {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24",
         std::filesystem::read_symlink("/proc/self/exe").string(),
         std::string("--gtest_filter=") + filter},
        test::windowedEnv());
    EXPECT_EQ(run.code, 0) << run.output;
    return false;
}

// A 64 x 64 window whose GL context the test's textures live in.
std::unique_ptr<eng::Window> smallWindow(std::string& error) {
    eng::WindowConfig cfg;
    cfg.width = 64;
    cfg.height = 64;
    return eng::Window::open(cfg, error);
}

std::vector<uint8_t> levelPixels(GLuint tex, int level, int channels, int& w, int& h) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(channels));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!px.empty())
        glGetTexImage(GL_TEXTURE_2D, level, channels == 1 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                      px.data());
    return px;
}

// Every level uploadTexture2D makes (worked out here on the software renderer) holds the
// same bytes as the level the driver's glGenerateMipmap makes from the same picture, down to
// 1 x 1, for both formats, square and long pictures, sides of 1, and sides that are not
// powers of two (which the driver makes).
TEST(GlTextureTest, MipLevelsMatchTheDriversOwn) {
    if (!withDisplay("GlTextureTest.MipLevelsMatchTheDriversOwn")) return;
    std::string error;
    auto window = smallWindow(error);
    ASSERT_TRUE(window) << error;
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.find("llvmpipe") != std::string::npos)
        EXPECT_TRUE(eng::mipmapsMadeHere());
    else
        std::printf("renderer %s makes its own mip levels; comparing them anyway\n",
                    renderer.c_str());

    struct Case {
        int channels, width, height;
    } cases[] = {{4, 256, 256}, {1, 256, 256}, {4, 64, 16}, {4, 16, 128}, {1, 1, 32},
                 {4, 32, 1},    {4, 2, 2},     {4, 1, 1},  {4, 100, 60}, {1, 48, 64}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channel(s), " + std::to_string(c.width) +
                     " x " + std::to_string(c.height));
        std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * size_t(c.channels));
        for (uint8_t& p : pixels)
            p = uint8_t(rng());
        GLuint ours = 0, drivers = 0;
        glGenTextures(1, &ours);
        glGenTextures(1, &drivers);
        glBindTexture(GL_TEXTURE_2D, ours);
        eng::uploadTexture2D(c.width, c.height, c.channels, pixels.data(), true);
        glBindTexture(GL_TEXTURE_2D, drivers);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLenum internal = c.channels == 1 ? GL_R8 : GL_RGBA8;
        const GLenum format = c.channels == 1 ? GL_RED : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, c.width, c.height, 0, format, GL_UNSIGNED_BYTE,
                     pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int levels = 0;
        for (int level = 0;; ++level) {
            int w = 0, h = 0, dw = 0, dh = 0;
            const auto mine = levelPixels(ours, level, c.channels, w, h);
            const auto theirs = levelPixels(drivers, level, c.channels, dw, dh);
            ASSERT_EQ(w, dw) << "level " << level;
            ASSERT_EQ(h, dh) << "level " << level;
            if (w == 0) break;
            ++levels;
            size_t differ = 0;
            for (size_t i = 0; i < mine.size(); ++i)
                differ += mine[i] != theirs[i];
            EXPECT_EQ(differ, 0u) << "bytes differ at level " << level << " (" << w << " x " << h
                                  << ")";
            if (w == 1 && h == 1) break;
        }
        int longest = std::max(c.width, c.height), expected = 1;
        while (longest > 1)
            longest /= 2, ++expected;
        EXPECT_EQ(levels, expected);
        glDeleteTextures(1, &ours);
        glDeleteTextures(1, &drivers);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Once uploaded, a procedural picture nobody has written to is held in its GL texture
// alone; a later read makes its pixels again, the same as before. Pictures that cannot be
// made again as they are (written to, asked for writable, or made on the main thread only)
// keep their pixels, and what they hold is what GL gets.
TEST(GlTextureTest, PixelsFreedAfterUploadComeBackTheSame) {
    if (!withDisplay("GlTextureTest.PixelsFreedAfterUploadComeBackTheSame")) return;
    std::string error;
    auto window = smallWindow(error);
    ASSERT_TRUE(window) << error;

    auto picture = [](int seed) {
        auto t = std::make_shared<eng::Texture>(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                t->setPixel(x, y, {float((x * 31 + y * 17 + seed) % 256) / 255.f, 0.5f,
                                   float(x) / 8.f, 1});
        return t;
    };
    // What GL holds at level 0, rows from the top as the picture keeps them.
    auto uploaded = [](GLuint name) {
        int w = 0, h = 0;
        const auto px = levelPixels(name, 0, 4, w, h);
        std::vector<uint8_t> top(px.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&px[size_t(h - 1 - y) * size_t(w) * 4], size_t(w) * 4,
                        &top[size_t(y) * size_t(w) * 4]);
        return top;
    };
    enum class Use { None, Written, AskedWritable };
    struct Case {
        const char* what;
        bool anyThread;
        Use use;
        bool freed;
    } cases[] = {{"procedural, untouched", true, Use::None, true},
                 {"procedural, a pixel written", true, Use::Written, false},
                 {"procedural, asked for writable", true, Use::AskedWritable, false},
                 {"made on the main thread only", false, Use::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int made = 0;
        auto t = eng::Texture::deferred(
            8, 4, [&made, &picture] { return ++made, picture(3); }, c.anyThread);
        std::vector<uint8_t> expected = picture(3)->pixels();
        if (c.use == Use::Written) {
            t->setPixel(2, 1, {1, 0, 0, 1});
            t->markChanged();
            expected = static_cast<const eng::Texture&>(*t).pixels();
        } else if (c.use == Use::AskedWritable) {
            (void)t->pixels();
        }
        const GLuint name = eng::glTextureName(t.get());
        ASSERT_NE(name, 0u);
        EXPECT_TRUE(uploaded(name) == expected);
        EXPECT_EQ(!t->pixelsMade(), c.freed);
        // A frame that draws it again beside pictures still to be made: it draws from its
        // GL texture, so its freed pixels are not made again.
        auto waiting = [&picture] {
            return eng::Texture::deferred(8, 4, [&picture] { return picture(5); }, true);
        };
        const auto next = waiting(), another = waiting();
        eng::Texture::makeTogether({t.get(), next.get(), another.get()});
        EXPECT_TRUE(next->pixelsMade() && another->pixelsMade());
        EXPECT_EQ(!t->pixelsMade(), c.freed) << "made together after its upload";
        const int madeBefore = made;
        EXPECT_TRUE(static_cast<const eng::Texture&>(*t).pixels() == expected)
            << "read again after the upload";
        EXPECT_EQ(made, madeBefore + (c.freed ? 1 : 0));
        // Changed after all: the pixels held (made again if they were freed) go up again.
        t->setPixel(0, 0, {0, 1, 0, 1});
        t->markChanged();
        expected = static_cast<const eng::Texture&>(*t).pixels();
        EXPECT_EQ(eng::glTextureName(t.get()), name);
        EXPECT_TRUE(uploaded(name) == expected);
        EXPECT_TRUE(t->pixelsMade()) << "a written picture keeps its pixels";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
