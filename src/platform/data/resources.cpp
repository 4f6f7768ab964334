/*
 * Turns relative names into files under one root folder, reads them whole and hands out parsed
 * JSON that callers share. A lookup by name tries the cache first, then goes through the path
 * check, the file read and the parse. Only a value that got through all of these is stored, so a
 * failure is tried again on the next call. The root and the cache are function-local statics
 * without a lock.
 */
#include "platform/data/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace eng {
namespace fs = std::filesystem;
namespace {

// Empty means not chosen yet: root() fills it on first use, so setRoot() with an empty path brings
// the search back.
fs::path& rootPath() {
    static fs::path p;
    return p;
}

// Keyed by the relative path exactly as the caller spelled it: "a.json" and "./a.json" make two
// entries for one file.
std::unordered_map<std::string, std::shared_ptr<const Json>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Json>> c;
    return c;
}

fs::path findRoot() {
    if (const char* env = std::getenv("FLIPDRIVE_ASSETS"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the binary's folder and stops before the filesystem root. For
        // /opt/game/bin/app it tries /opt/game/bin, /opt/game and /opt.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            // Asking for the scenes subfolder keeps an unrelated folder named assets from being
            // taken.
            if (fs::exists(dir / "assets" / "scenes", ec)) return dir / "assets";
        }
    }
    return fs::path(FLIPDRIVE_SOURCE_ASSETS);
}

}  // namespace

const fs::path& Resources::root() {
    if (rootPath().empty()) rootPath() = findRoot();
    return rootPath();
}

void Resources::setRoot(fs::path root) {
    rootPath() = std::move(root);
    // The keys do not include the root, so entries read under the old one would otherwise be
    // returned for the new one.
    clearCache();
}

bool Resources::isSafeRelative(std::string_view rel) {
    // A NUL would cut the path short when it reaches open() as a C string, so the file opened
    // would differ from the one named.
    if (rel.empty() || rel.find('\0') != std::string_view::npos ||
        rel.find('\\') != std::string_view::npos)
        return false;
    fs::path p{std::string(rel)};
    if (p.is_absolute() || p.has_root_name()) return false;
    // Whole components are compared: "a/../b" is refused while "a..b" passes.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

std::optional<fs::path> Resources::resolve(std::string_view rel) {
    if (!isSafeRelative(rel)) return std::nullopt;
    return root() / fs::path(std::string(rel));
}

Result<std::string> readTextFile(const fs::path& path) {
    using R = Result<std::string>;
    // Opened without blocking and checked before reading: a named pipe or a device in place
    // of a data file is refused at once instead of stalling start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return R::failure(path.string() + ": cannot open the file");
    struct stat st {};
    // fstat() looks at the descriptor already open, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return R::failure(path.string() + ": not a regular file");
    }
    if (st.st_size > kMaxTextFileBytes) {
        ::close(fd);
        return R::failure(path.string() + ": too large (" + std::to_string(st.st_size) +
                          " bytes, at most " + std::to_string(kMaxTextFileBytes) + ")");
    }
    std::string out(size_t(st.st_size), '\0');
    size_t done = 0;
    // read() may return less than asked, so each turn continues at `done`. The size taken above is
    // the ceiling: bytes appended later are not read.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return R::failure(path.string() + ": read error");
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    // If the file shrank after fstat(), this cuts off the NUL padding that was never overwritten.
    out.resize(done);
    return out;
}

namespace {

// The deepest nesting of lists and objects in JSON text (strings skipped), stopping early
// once past `limit`. nlohmann parses deep text fine, but what walks the value afterwards
// (building a scene, printing it) recurses, so depth is refused before anything walks it.
int nestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escape = false;
    for (char c : text) {
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // `deepest` changes only on a new maximum. For [{"a":[1]}] with limit 2 the depth goes
            // 1, 2, 3, and the third opener returns 3 with the rest unread.
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // Surplus closers can take this below zero. Such text is malformed anyway, and the
            // parser reports it.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<Json> Resources::parse(std::string_view text, std::string_view sourceName) {
    if (nestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth)
        return Result<Json>::failure(std::string(sourceName) + ": nested more than " +
                                     std::to_string(kMaxJsonDepth) + " levels deep");
    Json j;
    try {
        j = Json::parse(text.begin(), text.end(), nullptr, false);
    } catch (const Json::exception&) {
        j = Json(Json::value_t::discarded);  // overflowing numbers throw even so
    }
    if (!j.is_discarded()) return j;
    // Parse again with exceptions to learn where it failed.
    try {
        const Json again = Json::parse(text.begin(), text.end());
        (void)again;
    } catch (const Json::parse_error& e) {
        // Turn the byte offset into a line and column.
        size_t line = 1, col = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n')
                ++line, col = 1;
            else
                ++col;
        }
        return Result<Json>::failure(std::string(sourceName) + ":" + std::to_string(line) + ":" +
                                     std::to_string(col) + ": malformed JSON");
    } catch (const Json::exception& e) {
        // Not a syntax error: a number too large for any type, and the like.
        return Result<Json>::failure(std::string(sourceName) + ": unreadable JSON (" + e.what() + ")");
    }
    return Result<Json>::failure(std::string(sourceName) + ": malformed JSON");
}

Result<std::shared_ptr<const Json>> Resources::json(std::string_view rel) {
    using R = Result<std::shared_ptr<const Json>>;
    auto it = cache().find(std::string(rel));
    // A hit skips the path check, since only paths that passed it were ever stored.
    if (it != cache().end()) return it->second;
    auto path = resolve(rel);
    if (!path) return R::failure(std::string(rel) + ": not a safe relative path");
    auto text = readTextFile(*path);
    if (!text) return R::failure(text.error());
    auto parsed = parse(text.value(), path->string());
    if (!parsed) return R::failure(parsed.error());
    auto p = std::make_shared<const Json>(std::move(parsed.value()));
    cache()[std::string(rel)] = p;
    return p;
}

Result<std::shared_ptr<const Json>> Resources::resourceJson(std::string_view path) {
    return json("Resources/" + std::string(path) + ".json");
}

// The check sees path and extension joined. A refused path, a missing file and a folder all come
// out as nullopt.
std::optional<fs::path> Resources::resourceFile(std::string_view path, std::string_view ext) {
    auto p = resolve("Resources/" + std::string(path) + std::string(ext));
    std::error_code ec;
    if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
    return p;
}

// Asks the disk and not the cache, and true does not mean that the file will parse.
bool Resources::resourceExists(std::string_view path) {
    auto p = resolve("Resources/" + std::string(path) + ".json");
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

// Drops only the cache's share: pointers that json() already gave out stay valid.
void Resources::clearCache() {
    cache().clear();
}

}  // namespace eng
