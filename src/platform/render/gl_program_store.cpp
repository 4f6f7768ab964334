/*
 * Writes linked program binaries to a folder and reads them back. Both directions build the same
 * key from the driver's strings and the sources, and hash it into the file name; the key stored
 * inside the file is then compared in full, so two keys with one hash cost a recompile, not a
 * wrong program. The folder is the shared state, and while it is empty load and save do nothing.
 * With GL ES both are stubs, so callers need no condition of their own.
 */
#include "platform/render/gl_program_store.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/log.h"

namespace eng::glprograms {
namespace {

namespace fs = std::filesystem;

fs::path& storeFolder() {
    static fs::path f;
    return f;
}

// Has no terminating zero, so it is compared and written by its size.
constexpr char kMagic[8] = {'F', 'D', 'G', 'L', 'P', 'R', 'G', '1'};
// A driver's program of the game's shaders is tens of kilobytes; anything far larger is not one.
constexpr size_t kLargest = 64u << 20;

#ifndef FLIPDRIVE_GLES
// What a kept program is for: the driver (name and version) and both sources.
std::string keyOf(const std::string& vs, const std::string& fs) {
    auto text = [](GLenum name) {
        // glGetString returns null on an error, which becomes an empty part of the key.
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    std::string key = text(GL_VENDOR) + '\n' + text(GL_RENDERER) + '\n' + text(GL_VERSION) + '\n';
    // Each source follows its length, so text cannot shift between them: "ab" and "c" give
    // "2\nab1\nc", "a" and "bc" give "1\na2\nbc".
    key += std::to_string(vs.size()) + '\n' + vs + std::to_string(fs.size()) + '\n' + fs;
    return key;
}

fs::path fileOf(const std::string& key) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    return storeFolder() / fmt::format("{:016x}.glprogram", h);
}

// Lowest byte first: 258 is written as 2, 1, 0, 0.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

// Moves `at` on only on success. Testing `at` against the size first keeps the unsigned
// subtraction from wrapping.
bool get32(const std::string& in, size_t& at, uint32_t& v) {
    if (at > in.size() || in.size() - at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    at += 4;
    return true;
}

bool binariesSupported() {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}
#endif

}  // namespace

void keepIn(std::filesystem::path folder) {
    storeFolder() = std::move(folder);
}

std::filesystem::path folder() {
    return storeFolder();
}

#ifdef FLIPDRIVE_GLES
bool load(GLuint, const std::string&, const std::string&) {
    return false;
}
void save(GLuint, const std::string&, const std::string&) {}
#else

// File: the magic, the key's length and the key, the binary's format, its length and bytes
// (lengths and format little-endian).
bool load(GLuint program, const std::string& vs, const std::string& fs) {
    if (storeFolder().empty() || !binariesSupported()) return false;
    const std::string key = keyOf(vs, fs);
    std::ifstream in(fileOf(key), std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > kLargest || data.size() < sizeof kMagic ||
        std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
        return false;
    size_t at = sizeof kMagic;
    uint32_t keyLength = 0, format = 0, length = 0;
    // A successful get32 leaves `at` within the data, so the subtraction cannot wrap.
    if (!get32(data, at, keyLength) || data.size() - at < keyLength ||
        data.compare(at, keyLength, key) != 0)
        return false;
    at += keyLength;
    // The binary must fill the rest exactly; a cut file or one with extra bytes is refused.
    if (!get32(data, at, format) || !get32(data, at, length) || data.size() - at != length)
        return false;
    // Loading a binary sets the link status as a link would, so that status tells whether the
    // driver took it.
    glProgramBinary(program, GLenum(format), data.data() + at, GLsizei(length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) log::debug("a kept GL program was refused by the driver; compiling it again");
    return ok != 0;
}

void save(GLuint program, const std::string& vs, const std::string& fs) {
    if (storeFolder().empty() || !binariesSupported()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || size_t(length) > kLargest) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    // The driver may write fewer bytes than it announced, so `written` sizes the file.
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    const std::string key = keyOf(vs, fs);
    std::string out(kMagic, sizeof kMagic);
    put32(out, uint32_t(key.size()));
    out += key;
    put32(out, uint32_t(format));
    put32(out, uint32_t(written));
    out.append(binary.data(), size_t(written));
    std::error_code ec;
    // A failure here is not checked: opening the file below then fails too, and the flush test
    // catches it.
    fs::create_directories(storeFolder(), ec);
    const fs::path file = fileOf(key);
    // The process id keeps two running games off one temporary file, and sharing the folder keeps
    // the rename within one file system.
    const fs::path temp = file.string() + fmt::format(".{}.tmp", getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        // Flushing brings out late write errors such as a full disk before the rename can replace
        // a good file.
        if (!f.flush()) {
            f.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        // The message is read before the removal reuses `ec`.
        log::debug("cannot keep a GL program in {}: {}", storeFolder().string(), ec.message());
        fs::remove(temp, ec);
    }
}
#endif

}  // namespace eng::glprograms
