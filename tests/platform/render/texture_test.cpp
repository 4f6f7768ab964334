#include "platform/render/texture.h"

#include <fstream>

#include "platform/render/screenshot.h"
#include "support/engine_fixture.h"

namespace {

using eng::Texture;

class TextureTest : public test::EngineFixture {};

TEST_F(TextureTest, PngRoundTripKeepsPixelsTopRowFirst) {
    std::vector<uint8_t> px(4 * 3 * 4, 0);
    for (int i = 0; i < 4; ++i)
        px[size_t(i) * 4 + 0] = 255, px[size_t(i) * 4 + 3] = 255;  // top row red
    for (size_t i = 4 * 4; i < px.size(); i += 4)
        px[i + 2] = 255, px[i + 3] = 255;  // the rest blue
    const auto file = dataDir() / "round.png";
    ASSERT_TRUE(eng::writePng(file, 4, 3, px).ok());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    auto t = Texture::fromFile(file);
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t.value()->width(), 4);
    EXPECT_EQ(t.value()->height(), 3);
    EXPECT_EQ(t.value()->pixel(2, 0).r, 1.0f);
    EXPECT_EQ(t.value()->pixel(2, 2).b, 1.0f);
}

TEST_F(TextureTest, MalformedPicturesAreErrorsNotCrashes) {
    const std::string junk = "\x89PNG\r\n\x1a\n this is not really a picture";
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "empty picture"}, {junk, "not a picture"}, {"GIF89a", "0x0 pixels is outside"}};
    for (const Case& c : cases) {
        auto t = Texture::fromEncoded(c.bytes.data(), c.bytes.size(), "pic");
        ASSERT_FALSE(t.ok());
        EXPECT_NE(t.error().find(c.message), std::string::npos) << c.bytes << ": " << t.error();
    }
    // A truncated real PNG.
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    const auto file = dataDir() / "cut.png";
    ASSERT_TRUE(eng::writePng(file, 16, 16, px).ok());
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto cut = Texture::fromEncoded(bytes.data(), bytes.size() / 2, "cut.png");
    EXPECT_FALSE(cut.ok());
    // A shipped file goes through the same guarded decoder as a download: a chunk that
    // claims 2 GiB is refused before anything is allocated for it.
    std::string longChunk = bytes;
    const size_t afterHeader = 8 + 8 + 13 + 4;  // signature, IHDR length+type, data, crc
    longChunk.replace(afterHeader, 4, "\x7f\xff\xff\xf0");
    auto big = Texture::fromEncoded(longChunk.data(), longChunk.size(), "long.png");
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().find("long.png: not a picture (a PNG chunk claims"), std::string::npos)
        << big.error();
}

TEST_F(TextureTest, WritingToAMissingFolderFailsCleanly) {
    std::vector<uint8_t> px(4, 255);
    auto r = eng::writePng(dataDir() / "no" / "such" / "dir.png", 1, 1, px);
    EXPECT_FALSE(r.ok());
}

TEST_F(TextureTest, ProceduralTexturesFromSpecsAndTheirErrors) {
    struct Case {
        const char* spec;
        bool ok;
        const char* message;
    } cases[] = {
        {R"({"procedural": "asphalt", "size": 32})", true, ""},
        {R"({"procedural": "kerb", "size": 16, "stripes": 1})", true, ""},
        {R"({"procedural": "grass", "size": 4096})", false, "\"size\" must be 4..2048"},
        {R"({"procedural": "marble"})", false, "no procedural texture \"marble\""},
        {R"({"procedural": "sky", "tint": 1})", false, "unknown field \"tint\""},
    };
    for (const Case& c : cases) {
        logs().clear();
        const auto r = loadSceneText(
            std::string(R"({"objects": [{"name": "S", "components": [{"type": "SpriteRenderer",
            "sprite": )") +
            c.spec + "}]}]}");
        EXPECT_EQ(r.errors == 0, c.ok) << c.spec;
        if (!c.ok) {
            EXPECT_TRUE(logs().contains(c.message)) << c.spec;
        }
    }
}

}  // namespace
