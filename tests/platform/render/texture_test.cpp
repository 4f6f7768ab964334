/*
 * Covers textures from file to pixels: writing and reading PNGs, refusing broken pictures, and
 * building procedural pictures from scene specs. Procedural pixels are deferred, so pixelsMade()
 * stays false until a first read, Texture::makeTogether() or a MakingTogether object makes them.
 * The tests check both that state and the pixels themselves, against pictures built directly by
 * the content functions. Order matters in them, because reading a pixel is itself what makes a
 * deferred picture.
 */
#include "platform/render/texture.h"

#include <atomic>
#include <fstream>

#include "content/texture_builder.h"
#include "platform/render/screenshot.h"
#include "platform/render/sprite_renderer.h"
#include "support/engine_fixture.h"

namespace {

using eng::Texture;

class TextureTest : public test::EngineFixture {};

TEST_F(TextureTest, PngRoundTripKeepsPixelsTopRowFirst) {
    // Four by three pixels of four bytes each; the first row takes bytes 0 to 15, so the blue fill
    // below starts at 4 * 4 = 16.
    std::vector<uint8_t> px(4 * 3 * 4, 0);
    for (int i = 0; i < 4; ++i)
        px[size_t(i) * 4 + 0] = 255, px[size_t(i) * 4 + 3] = 255;  // top row red
    for (size_t i = 4 * 4; i < px.size(); i += 4)
        px[i + 2] = 255, px[i + 3] = 255;  // the rest blue
    const auto file = dataDir() / "round.png";
    ASSERT_TRUE(eng::writePng(file, 4, 3, px).ok());
    // No temporary file may be left beside the picture after a successful write.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    auto t = Texture::fromFile(file);
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t.value()->width(), 4);
    EXPECT_EQ(t.value()->height(), 3);
    // Row 0 must be the red one and row 2 blue; a picture flipped on writing or reading would swap
    // them.
    EXPECT_EQ(t.value()->pixel(2, 0).r, 1.0f);
    EXPECT_EQ(t.value()->pixel(2, 2).b, 1.0f);
}

TEST_F(TextureTest, MalformedPicturesAreErrorsNotCrashes) {
    // A correct PNG signature followed by plain text, so the signature alone must not be enough to
    // be accepted.
    const std::string junk = "\x89PNG\r\n\x1a\n this is not really a picture";
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "empty picture"}, {junk, "not a picture"}, {"GIF89a", "0x0 pixels is outside"}};
    // "GIF89a" ends before the width and height, and the expected message shows that the missing
    // size counts as 0x0.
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
    // Only the first half of the bytes is passed, so the header is whole but the file stops before
    // its end.
    auto cut = Texture::fromEncoded(bytes.data(), bytes.size() / 2, "cut.png");
    EXPECT_FALSE(cut.ok());
    // A shipped file goes through the same guarded decoder as a download: a chunk that
    // claims 2 GiB is refused before anything is allocated for it.
    std::string longChunk = bytes;
    // The sum is 33, the offset at which the chunk after IHDR starts with its four-byte length.
    const size_t afterHeader = 8 + 8 + 13 + 4;  // signature, IHDR length+type, data, crc
    // PNG lengths are big-endian, so this reads as 0x7ffffff0, 16 bytes short of 2 GiB. None of
    // the four bytes is zero, so the C string is taken whole, and replacing four bytes by four
    // shifts nothing after them.
    longChunk.replace(afterHeader, 4, "\x7f\xff\xff\xf0");
    auto big = Texture::fromEncoded(longChunk.data(), longChunk.size(), "long.png");
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().find("long.png: not a picture (a PNG chunk claims"), std::string::npos)
        << big.error();
}

TEST_F(TextureTest, WritingToAMissingFolderFailsCleanly) {
    std::vector<uint8_t> px(4, 255);
    // Neither "no" nor "such" exists, and writePng must report that through its result instead of
    // creating the folders.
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
        // Messages of an earlier case must not satisfy the search for this one.
        logs().clear();
        const auto r = loadSceneText(
            std::string(R"({"objects": [{"name": "S", "components": [{"type": "SpriteRenderer",
            "sprite": )") +
            c.spec + "}]}]}");
        // Comparing the two truth values checks both directions: good specs load without errors
        // and bad ones count at least one.
        EXPECT_EQ(r.errors == 0, c.ok) << c.spec;
        if (!c.ok) {
            EXPECT_TRUE(logs().contains(c.message)) << c.spec;
        }
    }
}

TEST_F(TextureTest, ProceduralPixelsAreMadeOnFirstUseAsTheBuilderMakesThem) {
    // A headless run draws nothing, so a procedural picture's pixels wait for their first
    // use; then they, and everything else about the picture, are what the builder makes.
    using namespace content;
    const eng::Color a{0.2f, 0.3f, 0.4f, 1}, b{0.9f, 0.8f, 0.1f, 1};
    struct Case {
        const char* spec;
        std::shared_ptr<Texture> expected;
    };
    // Where a spec leaves a field out, the expected call spells out its default: grass without a
    // seed must equal grass(16, 1). Colours given with three numbers get alpha 1, as in a and b.
    const Case cases[] = {
        {R"({"procedural": "asphalt", "size": 32, "seed": 3})", asphalt(32, 3)},
        {R"({"procedural": "grass", "size": 16})", grass(16, 1)},
        {R"({"procedural": "kerb", "size": 16, "stripes": 3, "colorA": [0.2, 0.3, 0.4], "colorB": [0.9, 0.8, 0.1]})",
         kerbStripes(16, 3, a, b)},
        {R"({"procedural": "chequered", "size": 16, "squares": 4})", chequered(16, 4)},
        {R"({"procedural": "crowd", "size": 32, "seed": 2})", crowd(32, 2)},
        {R"({"procedural": "roundedRect", "size": 600, "radius": 30})",
         roundedRect(600, 30, 0, {1, 1, 1, 1}, {1, 1, 1, 0.4f}, 0.2f)},
        {R"({"procedural": "sky", "size": 32})",
         sky(32, {0.25f, 0.45f, 0.85f, 1}, {0.8f, 0.88f, 0.96f, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        ASSERT_EQ(loadSceneText(std::string(R"({"objects": [{"name": "S", "components": [)"
                                            R"({"type": "SpriteRenderer", "sprite": )") +
                                c.spec + "}]}]}")
                      .errors,
                  0);
        stepFrames(2);
        const std::shared_ptr<Texture> t = find("S")->getComponent<eng::SpriteRenderer>()->sprite;
        ASSERT_TRUE(t);
        // This has to come before the pixel() call below, which makes the pixels. Size, filter,
        // wrap and mipmaps are compared first because they must be known without them.
        EXPECT_FALSE(t->pixelsMade());
        EXPECT_EQ(t->width(), c.expected->width());
        EXPECT_EQ(t->height(), c.expected->height());
        EXPECT_EQ(t->filter, c.expected->filter);
        EXPECT_EQ(t->wrap, c.expected->wrap);
        EXPECT_EQ(t->mipmaps, c.expected->mipmaps);
        EXPECT_EQ(t->pixel(1, 2), c.expected->pixel(1, 2)) << "made by its first read";
        EXPECT_TRUE(t->pixelsMade());
        EXPECT_TRUE(t->pixels() == c.expected->pixels());
    }
}

// A frame about to draw several procedural pictures makes them side by side: each gets the
// pixels its first use would have made; a picture whose maker must stay on the main thread
// (a licence plate draws with the shared font) and one already made are left alone.
TEST_F(TextureTest, PicturesMadeTogetherAreWhatTheirFirstUseMakes) {
    using namespace content;
    // Sizes run from 16 to 128 and the makers differ, so the work is uneven and a picture given
    // another's pixels would show up in the comparison.
    const std::pair<const char*, std::shared_ptr<Texture>> cases[] = {
        {R"({"procedural": "asphalt", "size": 128, "seed": 3})", asphalt(128, 3)},
        {R"({"procedural": "grass", "size": 64})", grass(64, 1)},
        {R"({"procedural": "crowd", "size": 64, "seed": 2})", crowd(64, 2)},
        {R"({"procedural": "chequered", "size": 32, "squares": 4})", chequered(32, 4)},
        {R"({"procedural": "asphalt", "size": 16, "seed": 9})", asphalt(16, 9)},
    };
    std::string objects;
    for (size_t i = 0; i < std::size(cases); ++i)
        objects += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                   R"(", "components": [{"type": "SpriteRenderer", "sprite": )" + cases[i].first +
                   "}]}";
    ASSERT_EQ(loadSceneText(R"({"objects": [)" + objects + "]}").errors, 0);
    std::vector<const Texture*> pictures;
    std::vector<std::shared_ptr<Texture>> made;
    for (size_t i = 0; i < std::size(cases); ++i) {
        made.push_back(find("S" + std::to_string(i))->getComponent<eng::SpriteRenderer>()->sprite);
        ASSERT_TRUE(made.back());
        // If a picture were already made here, the later check could pass without makeTogether()
        // doing anything.
        ASSERT_FALSE(made.back()->pixelsMade());
        pictures.push_back(made.back().get());
    }
    bool mainThreadMakerRan = false;
    // The maker is passed without the final true that the next test gives to deferred(), so it
    // counts as one that must stay on the main thread. The flag shows whether it was run all the
    // same.
    auto mainOnly = Texture::deferred(4, 4, [&] {
        mainThreadMakerRan = true;
        return std::make_shared<Texture>(4, 4);
    });
    auto already = std::make_shared<Texture>(8, 8, eng::Color{0.5f, 0.25f, 1, 1});
    // This is a copy, so it still holds the old bytes should makeTogether() change the picture.
    const std::vector<uint8_t> alreadyPixels = already->pixels();
    pictures.push_back(mainOnly.get());
    pictures.push_back(already.get());
    pictures.push_back(made.front().get());  // twice in the list: made once
    // A null entry must be passed over without disturbing the pictures around it.
    pictures.push_back(nullptr);

    Texture::makeTogether(pictures);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_TRUE(made[i]->pixelsMade());
        EXPECT_TRUE(made[i]->pixels() == cases[i].second->pixels());
    }
    EXPECT_FALSE(mainOnly->pixelsMade());
    EXPECT_FALSE(mainThreadMakerRan);
    EXPECT_TRUE(already->pixels() == alreadyPixels);
}

TEST_F(TextureTest, PicturesBegunTogetherAreHandedOverOnce) {
    // Pictures begun on worker threads while the frame goes on: one read before finish()
    // makes itself, finish() hands the others their pixels, and a picture already in its
    // GL texture is not begun at all.
    std::atomic<int> runs[4] = {};
    // The red value depends on the place and the seed. Its largest sum here is 15 * 13 + 7 * 7 + 9
    // = 253, so the modulo does not wrap and two seeds give different red at each pixel.
    auto picture = [](int seed) {
        auto t = std::make_shared<Texture>(16, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                t->setPixel(x, y, {float((x * 13 + y * 7 + seed) % 256) / 255.f, 0.25f, 1, 1});
        return t;
    };
    std::vector<std::shared_ptr<Texture>> pictures;
    // The makers hold references to runs and picture, which are declared before the list and so
    // outlive the textures. The comma expression counts the run and then returns the picture.
    for (int i = 0; i < 4; ++i)
        pictures.push_back(Texture::deferred(
            16, 8, [&runs, &picture, i] { return ++runs[i], picture(i); }, true));
    Texture& uploaded = *pictures[3];
    // A GL name together with an uploadedVersion equal to version() marks the picture as up to
    // date in GL, so there is no reason to make its pixels.
    uploaded.glName = 1;  // as the GL renderer leaves one it has uploaded
    uploaded.uploadedVersion = uploaded.version();
    {
        Texture::MakingTogether making({pictures[0].get(), pictures[1].get(),
                                        pictures[2].get(), pictures[3].get()});
        // This read races with the workers on purpose and must give the right pixels whichever
        // side is first.
        const auto& first = static_cast<const Texture&>(*pictures[0]).pixels();
        EXPECT_TRUE(first == picture(0)->pixels()) << "read while the workers make it";
        making.finish();
        EXPECT_TRUE(static_cast<const Texture&>(*pictures[0]).pixels() == picture(0)->pixels())
            << "finish() leaves a picture made meanwhile as it is";
        EXPECT_TRUE(pictures[1]->pixelsMade());
        // Picture 1 was not read, so its single run came from a worker. No count is checked for
        // picture 0, whose maker may have run both on a worker and in the read.
        EXPECT_EQ(runs[1].load(), 1);
    }
    EXPECT_TRUE(static_cast<const Texture&>(*pictures[2]).pixels() == picture(2)->pixels());
    EXPECT_EQ(runs[2].load(), 1) << "made once, not again on its read";
    EXPECT_FALSE(uploaded.pixelsMade());
    EXPECT_EQ(runs[3].load(), 0);
    // The 1 was not given out by GL, so it is cleared before the texture is destroyed.
    uploaded.glName = 0;

    // Left without finish(): the destructor waits and hands them over.
    auto late = Texture::deferred(16, 8, [&picture] { return picture(9); }, true);
    { Texture::MakingTogether making({late.get()}); }
    EXPECT_TRUE(late->pixelsMade());
    EXPECT_TRUE(static_cast<const Texture&>(*late).pixels() == picture(9)->pixels());
}

}  // namespace
