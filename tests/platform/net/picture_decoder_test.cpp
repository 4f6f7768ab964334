// Picture decoding within its limits: what decodes, and every way bytes can fail to.
#include "platform/net/picture_decoder.h"

#include <gtest/gtest.h>

#include "support/loopback_server.h"

namespace {

// A PNG whose first chunk after the header claims far more data than the file holds.
std::string longChunkPng() {
    std::string png = test::pngBytes(4, 4);
    const size_t afterHeader = 8 + 8 + 13 + 4;  // signature, IHDR length+type, data, crc
    png[afterHeader + 0] = char(0x7f);
    png[afterHeader + 1] = char(0xff);
    png[afterHeader + 2] = char(0xff);
    png[afterHeader + 3] = char(0xf0);
    return png;
}

// A JPEG whose one Huffman table claims 16 × 17 = 272 codes, more than a table holds.
std::string oversizedHuffmanJpeg() {
    std::string table(1, '\0');          // class and index
    table += std::string(16, char(17));  // sixteen counts
    for (int i = 0; i < 272; ++i)
        table += char(i);
    const size_t length = table.size() + 2;
    return std::string("\xff\xd8\xff\xc4", 4) + char(length >> 8) + char(length & 0xff) + table +
           "\xff\xd9";
}

TEST(PictureDecoder, DecodesWithinLimitsAndRefusesTheRest) {
    const std::string good = test::pngBytes(40, 20, 10, 200, 30);
    auto ok = eng::decodePicture(good, {}, "good.png");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok.value()->width(), 40);
    EXPECT_EQ(ok.value()->height(), 20);
    EXPECT_NEAR(ok.value()->pixel(3, 3).g, 200 / 255.0f, 1e-3f);
    EXPECT_EQ(ok.value()->name, "good.png");

    struct Case {
        const char* what;
        std::string bytes;
        eng::PictureLimits limits;
        const char* error;
    } cases[] = {
        {"empty", "", {}, "empty picture"},
        {"over the byte cap", good, {100, 2048, 1 << 22}, "bytes is over the limit"},
        {"too wide", good, {1 << 20, 32, 1 << 22}, "40x20 pixels is over the limit"},
        {"too many pixels", good, {1 << 20, 2048, 799}, "40x20 pixels is over the limit"},
        {"garbage", "GIF89a but then nothing that makes sense", {}, "not a picture"},
        {"text", "<html>Not found</html>", {}, "not a picture"},
        {"truncated", good.substr(0, good.size() / 2), {}, "past the end of the file"},
        {"cut after a chunk", good.substr(0, 8 + 25), {}, "cannot decode"},
        {"a chunk past the end", longChunkPng(), {}, "past the end of the file"},
        {"a Huffman table too large", oversizedHuffmanJpeg(), {}, "claims 272 codes (at most 256)"},
        {"the same after fill bytes", std::string(8, '\xff') + oversizedHuffmanJpeg(), {},
         "claims 272 codes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = eng::decodePicture(c.bytes, c.limits, "x");
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

}  // namespace
