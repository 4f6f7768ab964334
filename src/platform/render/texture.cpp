#include "platform/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"

// The game's one picture decoder, compiled into this unit with internal linkage and only
// the formats the game's pictures come in (shipped files and downloads). Its dimension cap
// is a second guard behind the limits checked in Texture::decode.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 8192
// Zeroed memory: the JPEG decoder reads parts of its state that a broken file never set, and
// with the heap's leftovers there it followed a stale pointer into freed memory (found by
// fuzzing; tools/fuzz/seeds/fuzz_picture/stale-state.jpg). Zeroed, every run is alike.
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(p, size) realloc(p, size)
#define STBI_FREE(p) free(p)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {
namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// stb_image sizes its buffer for the compressed data from the chunk lengths a PNG claims,
// so a few bytes that claim a 2 GiB chunk make it ask for 2 GiB. Every chunk must fit in
// the bytes we actually have.
bool pngChunksFit(std::string_view bytes, std::string& why) {
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return true;  // not PNG
    size_t at = 8;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    while (at + 8 <= bytes.size()) {
        const uint64_t length = bigEndian32(p + at);
        const uint64_t end = uint64_t(at) + 12 + length;  // length, type, data, crc
        if (end > bytes.size()) {
            why = "a PNG chunk claims " + std::to_string(length) + " bytes past the end of the file";
            return false;
        }
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at = size_t(end);
    }
    return true;  // truncated after the last whole chunk: stb reports it
}

// stb_image builds each JPEG Huffman table into room for 256 codes without checking that the
// table's sixteen counts add up to at most 256, so a table claiming more writes past that
// room (found by fuzzing; tools/fuzz/seeds/fuzz_picture/huffman-over-256.jpg). Walks the
// markers as the decoder does (segments by their length, entropy-coded data byte by byte
// up to the next marker) and refuses any such table.
bool jpegTablesFit(std::string_view bytes, std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // The decoder takes anything that starts with a marker (fill bytes may come before the
    // start of the picture) as a JPEG; the other formats start otherwise.
    if (size < 2 || p[0] != 0xff) return true;
    size_t at = 0;
    while (at < size) {
        if (p[at] != 0xff) {
            ++at;  // scan data (or junk the decoder refuses): on to the next marker
            continue;
        }
        while (at < size && p[at] == 0xff)
            ++at;
        if (at >= size) break;
        const unsigned marker = p[at++];
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue;  // a stuffed byte, a restart or another start: no length follows
        if (marker == 0xd9) break;  // end of the picture
        if (at + 2 > size) break;
        const size_t end = at + ((size_t(p[at]) << 8) | p[at + 1]);
        if (marker == 0xc4) {
            // Tables follow one another while the segment lasts, as the decoder reads them;
            // counts past the end of the file read as 0 there too.
            for (size_t table = at + 2; table < end && table < size;) {
                size_t codes = 0;
                for (size_t i = 1; i <= 16; ++i)
                    codes += table + i < size ? p[table + i] : 0;
                if (codes > 256) {
                    why = "a JPEG Huffman table claims " + std::to_string(codes) + " codes (at most 256)";
                    return false;
                }
                table += 17 + codes;
            }
        }
        at = std::max(end, at + 2);
    }
    return true;
}

uint8_t toByte(float v) {
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}

std::map<std::string, Texture::Generator>& generators() {
    static std::map<std::string, Texture::Generator> g;
    return g;
}

// Files are shared by path: every field naming one picture gets the same texture.
std::map<std::string, std::weak_ptr<Texture>>& fileCache() {
    static std::map<std::string, std::weak_ptr<Texture>> c;
    return c;
}

std::shared_ptr<void> textureFromPath(const std::string& path, ReadContext& ctx) {
    if (auto hit = fileCache()[path].lock()) return hit;
    std::optional<std::filesystem::path> file;
    if (Resources::isSafeRelative(path)) {
        file = Resources::resolve(path);
        if (!file || !std::filesystem::is_regular_file(*file))
            file = Resources::resolve(path + ".png");
        if (!file || !std::filesystem::is_regular_file(*file))
            file = Resources::resourceFile(path, ".png");
        // Pictures shipped small (level pictures) are JPEG files.
        if (!file || !std::filesystem::is_regular_file(*file))
            file = Resources::resourceFile(path, ".jpg");
    }
    if (!file || !std::filesystem::is_regular_file(*file)) {
        ctx.error("no picture \"" + path + "\" under the assets folder");
        return nullptr;
    }
    auto t = Texture::fromFile(*file);
    if (!t.ok()) {
        ctx.error(t.error());
        return nullptr;
    }
    t.value()->name = path;
    fileCache()[path] = t.value();
    return t.value();
}

[[maybe_unused]] const bool kRegistered = [] {
    AssetTypes::add(typeid(Texture), {textureFromPath,
                                      [](const Json& v, ReadContext& ctx) -> std::shared_ptr<void> {
                                          return Texture::generate(v, ctx);
                                      },
                                      [](const void* p) -> Json {
                                          const auto* t = static_cast<const Texture*>(p);
                                          if (!t->spec.is_null()) return t->spec;
                                          return t->name.empty() ? Json() : Json(t->name);
                                      }});
    return true;
}();

}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::clamp(width, 1, kMaxSide)), height_(std::clamp(height, 1, kMaxSide)) {
    pixels_.resize(size_t(width_) * size_t(height_) * 4);
    const uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(px, px + 4, pixels_.begin() + long(i));
}

Texture::Texture(Deferred, int width, int height)
    : width_(std::clamp(width, 1, kMaxSide)), height_(std::clamp(height, 1, kMaxSide)) {}

std::shared_ptr<Texture> Texture::deferred(int width, int height,
                                           std::function<std::shared_ptr<Texture>()> make,
                                           bool anyThread) {
    std::shared_ptr<Texture> t(new Texture(Deferred{}, width, height));
    if (anyThread) t->remake_ = make;
    t->make_ = std::move(make);
    t->anyThread_ = anyThread;
    return t;
}

bool Texture::dropPixels() {
    if (!remake_ || !pristine_ || make_) return false;
    std::vector<uint8_t>().swap(pixels_);
    make_ = remake_;
    pristine_ = false;
    return true;
}

// The pictures of a MakingTogether, each with a copy of its maker: the workers read only
// the copies and write only `made`, so nothing they touch is shared with the caller.
struct Texture::MakingTogether::Work {
    std::vector<const Texture*> pictures;
    std::vector<std::function<std::shared_ptr<Texture>()>> makers;
    std::vector<std::shared_ptr<Texture>> made;
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    void run() {
        for (size_t i = next++; i < makers.size(); i = next++)
            made[i] = makers[i]();
    }
};

Texture::MakingTogether::MakingTogether(const std::vector<const Texture*>& pictures,
                                        bool callerHelps) {
#ifndef FLIPDRIVE_WEB
    auto work = std::make_unique<Work>();
    for (const Texture* t : pictures) {
        // One already in its GL texture draws from there: its freed pixels stay freed.
        const bool uploaded = t && t->glName != 0 && t->uploadedVersion == t->version();
        if (t && t->make_ && t->anyThread_ && !uploaded &&
            std::find(work->pictures.begin(), work->pictures.end(), t) == work->pictures.end())
            work->pictures.push_back(t);
    }
    const size_t n = work->pictures.size();
    if (n == 0) return;
    for (const Texture* t : work->pictures)
        work->makers.push_back(t->make_);
    work->made.resize(n);
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers =
        callerHelps ? std::min(n - 1, cores - 1) : std::min(n, std::max<size_t>(1, cores - 1));
    Work* w = work.get();
    for (size_t i = 0; i < helpers; ++i)
        work->threads.emplace_back([w] { w->run(); });
    work_ = std::move(work);
#else
    (void)pictures;
    (void)callerHelps;
#endif
}

Texture::MakingTogether::~MakingTogether() {
    finish();
}

void Texture::MakingTogether::finish() {
    if (!work_) return;
    work_->run();
    for (std::thread& th : work_->threads)
        th.join();
    for (size_t i = 0; i < work_->pictures.size(); ++i) {
        const Texture* t = work_->pictures[i];
        if (!t->make_) continue;  // made on its own first use meanwhile
        t->make_ = nullptr;
        t->adopt(std::move(work_->made[i]));
    }
    work_.reset();
}

void Texture::makeTogether(const std::vector<const Texture*>& pictures) {
    size_t waiting = 0;
    for (const Texture* t : pictures)
        waiting += t && t->make_ && t->anyThread_ ? 1 : 0;
    if (waiting < 2) return;  // one is made as fast on its first use
    MakingTogether(pictures, true).finish();
}

void Texture::makeNow() const {
    auto make = std::move(make_);
    make_ = nullptr;
    adopt(make ? make() : nullptr);
}

void Texture::adopt(std::shared_ptr<Texture> t) const {
    if (t && t->width_ == width_ && t->height_ == height_)
        pixels_ = std::move(t->pixels());
    else
        pixels_.assign(size_t(width_) * size_t(height_) * 4, 255);
    pristine_ = bool(remake_);
}

Texture::~Texture() {
    if (glName != 0 && glReleaser()) glReleaser()(glName);
}

std::function<void(uint32_t)>& Texture::glReleaser() {
    static std::function<void(uint32_t)> f;
    return f;
}

Result<std::shared_ptr<Texture>> Texture::decode(std::string_view bytes,
                                                 const PictureLimits& limits) {
    using R = Result<std::shared_ptr<Texture>>;
    if (bytes.empty()) return R::failure("empty picture");
    if (bytes.size() > limits.maxBytes || bytes.size() > size_t(INT32_MAX))
        return R::failure("picture of " + std::to_string(bytes.size()) +
                          " bytes is over the limit of " + std::to_string(limits.maxBytes));
    std::string why;
    if (!pngChunksFit(bytes, why) || !jpegTablesFit(bytes, why))
        return R::failure("not a picture (" + why + ")");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = int(bytes.size());
    const int maxSide = std::min(limits.maxSide, kMaxSide);
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &n))
        return R::failure(std::string("not a picture (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0)
        return R::failure("picture of " + std::to_string(w) + "x" + std::to_string(h) +
                          " pixels is outside 1.." + std::to_string(maxSide));
    if (w > maxSide || h > maxSide || int64_t(w) * int64_t(h) > limits.maxPixels)
        return R::failure("picture of " + std::to_string(w) + "x" + std::to_string(h) +
                          " pixels is over the limit of " + std::to_string(maxSide) + " a side");
    int dw = 0, dh = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, size, &dw, &dh, &n, 4);
    if (!pixels)
        return R::failure(std::string("cannot decode the picture (") + stbi_failure_reason() + ")");
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        return R::failure("the picture's header and data disagree on its size");
    }
    auto t = std::make_shared<Texture>(w, h);
    std::copy(pixels, pixels + size_t(w) * size_t(h) * 4, t->pixels_.begin());
    stbi_image_free(pixels);
    return t;
}

Result<std::shared_ptr<Texture>> Texture::fromEncoded(const void* bytes, size_t size,
                                                      const std::string& sourceName) {
    using R = Result<std::shared_ptr<Texture>>;
    if (!bytes) size = 0;
    const PictureLimits fileLimits{size_t(1) << 30, kMaxSide, int64_t(kMaxSide) * kMaxSide};
    auto t = decode(std::string_view(static_cast<const char*>(bytes), size), fileLimits);
    if (!t.ok()) return R::failure(sourceName + ": " + t.error());
    t.value()->name = sourceName;
    return t;
}

Result<std::shared_ptr<Texture>> Texture::fromFile(const std::filesystem::path& file) {
    auto text = readTextFile(file);
    if (!text.ok()) return Result<std::shared_ptr<Texture>>::failure(text.error());
    return fromEncoded(text.value().data(), text.value().size(), file.string());
}

Color Texture::pixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    made();
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    made();
    pristine_ = false;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

void Texture::addGenerator(const std::string& kind, Generator generator) {
    generators()[kind] = std::move(generator);
}

std::shared_ptr<Texture> Texture::generate(const Json& spec, ReadContext& ctx) {
    if (!spec.is_object() || !spec.contains("procedural") || !spec["procedural"].is_string()) {
        ctx.error("a texture object needs \"procedural\": kind");
        return nullptr;
    }
    const std::string kind = spec["procedural"].get<std::string>();
    auto it = generators().find(kind);
    if (it == generators().end()) {
        ctx.error("no procedural texture \"" + kind + "\"");
        return nullptr;
    }
    auto t = it->second(spec, ctx);
    if (t && t->name.empty()) t->name = kind;
    if (t) t->spec = spec;
    return t;
}

}  // namespace eng
