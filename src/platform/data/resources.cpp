#include "platform/data/resources.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace eng {
namespace fs = std::filesystem;
namespace {

fs::path& rootPath() {
    static fs::path p;
    return p;
}

std::unordered_map<std::string, std::shared_ptr<const Json>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Json>> c;
    return c;
}

fs::path findRoot() {
    if (const char* env = std::getenv("FLIPDRIVE_ASSETS"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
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
    clearCache();
}

bool Resources::isSafeRelative(std::string_view rel) {
    if (rel.empty() || rel.find('\0') != std::string_view::npos ||
        rel.find('\\') != std::string_view::npos)
        return false;
    fs::path p{std::string(rel)};
    if (p.is_absolute() || p.has_root_name()) return false;
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

std::optional<fs::path> Resources::resolve(std::string_view rel) {
    if (!isSafeRelative(rel)) return std::nullopt;
    return root() / fs::path(std::string(rel));
}

Result<std::string> readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<std::string>::failure(path.string() + ": cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Result<std::string>::failure(path.string() + ": read error");
    return ss.str();
}

Result<Json> Resources::parse(std::string_view text, std::string_view sourceName) {
    Json j;
    try {
        j = Json::parse(text.begin(), text.end(), nullptr, false);
    } catch (const Json::exception&) {
        j = Json(Json::value_t::discarded);  // overflowing numbers throw even so
    }
    if (!j.is_discarded()) return j;
    // Parse again with exceptions to learn where it failed.
    try {
        (void)Json::parse(text.begin(), text.end());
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

std::optional<fs::path> Resources::resourceFile(std::string_view path, std::string_view ext) {
    auto p = resolve("Resources/" + std::string(path) + std::string(ext));
    std::error_code ec;
    if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
    return p;
}

bool Resources::resourceExists(std::string_view path) {
    auto p = resolve("Resources/" + std::string(path) + ".json");
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

void Resources::clearCache() {
    cache().clear();
}

}  // namespace eng
