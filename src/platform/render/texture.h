#pragma once
// A picture: width × height RGBA8 pixels kept on the CPU, rows from the top of the
// picture down (as PNG files store them). The renderer uploads it lazily the first time it
// is drawn with a GL context, and again after markChanged(); headless engines never upload.
// Texture coordinates put (0, 0) at the bottom-left of the picture. Main thread only.
//
// Scene fields hold textures as std::shared_ptr<Texture>: a string is a PNG under the
// assets folder ("textures/Logo.png"; the ".png" may be left out; a resource path such as
// "LevelsImages/Level 3" is looked up under Resources/ too), an object is a procedural
// texture {"procedural": "asphalt", "size": 256, ...} made by a generator that content
// registers. A malformed file is an error that names it; nothing crashes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/data/json.h"

namespace eng {

class ReadContext;

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Repeat, Clamp };

/// What an encoded picture may be, judged before any pixel memory is made.
struct PictureLimits {
    size_t maxBytes = size_t(8) << 20;         ///< encoded bytes
    int maxSide = 2048;                         ///< pixels on either side
    int64_t maxPixels = int64_t(2048) * 2048;  ///< width × height
};

class Texture {
  public:
    /// The largest side accepted from a file or a generator.
    static constexpr int kMaxSide = 8192;

    /// A picture filled with one colour. Sides are clamped to 1..kMaxSide.
    Texture(int width, int height, Color fill = {1, 1, 1, 1});
    /// A picture of `width` × `height` whose pixels are made by `make` the first time
    /// anything reads or writes them: a headless run, which draws nothing, never makes most
    /// of its pictures. `make` gives a picture of that size (anything else reads as white).
    /// With `anyThread`, `make` may run on any thread (it reads nothing shared), so
    /// makeTogether may make it beside others.
    static std::shared_ptr<Texture> deferred(int width, int height,
                                             std::function<std::shared_ptr<Texture>()> make,
                                             bool anyThread = false);
    /// False while the pixels of a deferred picture wait for their first use.
    bool pixelsMade() const { return !make_; }
    /// Makes the waiting pixels of those deferred pictures that may be made on any thread,
    /// side by side on worker threads (a frame about to draw several of them waits for the
    /// slowest instead of their sum); the others, pictures already made and those already
    /// uploaded at their version (drawn from their GL texture) are left as they are. Each
    /// picture's pixels are exactly what its first use would have made.
    /// Main thread; in the browser build (no threads) it leaves them all to their first use.
    static void makeTogether(const std::vector<const Texture*>& pictures);
    /// makeTogether begun now and ended by finish() (or the destructor): the caller goes on
    /// with other work while worker threads make the pictures. Each maker is copied when
    /// it begins, so a picture the caller uses meanwhile is made on that first use as ever
    /// (the same pixels) and finish() leaves it as it is. Main thread; the browser build
    /// makes nothing here.
    class MakingTogether {
      public:
        /// With `callerHelps`, one worker fewer is started: finish() comes at once and the
        /// calling thread makes pictures too.
        explicit MakingTogether(const std::vector<const Texture*>& pictures,
                                bool callerHelps = false);
        ~MakingTogether();
        MakingTogether(const MakingTogether&) = delete;
        MakingTogether& operator=(const MakingTogether&) = delete;
        /// Makes the pictures no worker has begun, waits for the others and gives each
        /// picture still waiting its pixels.
        void finish();

      private:
        struct Work;
        std::unique_ptr<Work> work_;
    };
    /// Frees the pixels of a picture that can make them again exactly as they are: one made
    /// on any thread (a procedural picture) that nothing has written to since. The next
    /// read makes them again. The GL renderer calls it once it has uploaded a picture, so
    /// the picture is held once, in its GL texture. False (and nothing freed) otherwise.
    bool dropPixels();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Decodes PNG, JPEG, BMP or GIF (first frame) bytes within `limits`; the error says
    /// why it failed. The game's one picture decoder, for files and downloads alike; safe
    /// from any thread.
    static Result<std::shared_ptr<Texture>> decode(std::string_view bytes,
                                                   const PictureLimits& limits);
    /// decode() within the limits of a shipped file (1 GiB, kMaxSide a side); the error
    /// starts with `sourceName`.
    static Result<std::shared_ptr<Texture>> fromEncoded(const void* bytes, size_t size,
                                                        const std::string& sourceName);
    static Result<std::shared_ptr<Texture>> fromFile(const std::filesystem::path& file);

    int width() const { return width_; }
    int height() const { return height_; }
    std::string name;
    /// The procedural spec it was made from (written back to scene files), or null.
    Json spec;
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
    bool mipmaps = true;

    /// RGBA8, row 0 at the top, width*height*4 bytes. Call markChanged() after editing.
    std::vector<uint8_t>& pixels() {
        made();
        pristine_ = false;  // they may be written to
        return pixels_;
    }
    const std::vector<uint8_t>& pixels() const {
        made();
        return pixels_;
    }
    /// x from the left, y from the top.
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, const Color& c);
    void markChanged() { ++version_; }
    uint32_t version() const { return version_; }

    /// Procedural textures by kind ("asphalt", "kerb", ...), filled by content builders.
    using Generator = std::function<std::shared_ptr<Texture>(const Json& spec, ReadContext& ctx)>;
    static void addGenerator(const std::string& kind, Generator generator);
    /// Builds a texture from {"procedural": kind, ...}; null with an error on ctx otherwise.
    static std::shared_ptr<Texture> generate(const Json& spec, ReadContext& ctx);

    // ---- renderer side ----
    uint32_t glName = 0;           ///< GL texture name, 0 until uploaded
    uint32_t uploadedVersion = 0;  ///< version() at the last upload
    /// Set by the GL renderer while its context lives: frees a GL texture of a dying texture.
    static std::function<void(uint32_t)>& glReleaser();

  private:
    struct Deferred {};
    Texture(Deferred, int width, int height);
    void made() const {
        if (make_) makeNow();
    }
    void makeNow() const;
    /// Takes the pixels a maker made (white when it made none of this size).
    void adopt(std::shared_ptr<Texture> made) const;

    int width_, height_;
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<std::shared_ptr<Texture>()> make_;
    bool anyThread_ = false;
    // A picture made on any thread keeps its maker, and knows whether its pixels are still
    // exactly what the maker made (nothing asked for them writable since).
    std::function<std::shared_ptr<Texture>()> remake_;
    mutable bool pristine_ = false;
    uint32_t version_ = 1;
};

}  // namespace eng
