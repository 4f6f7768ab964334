/*
 * Holds a flat set of named values and replaces it as a whole when a newer document passes
 * validation. The constructor loads the shipped document and then the cached one, so values are
 * readable before any fetch. fetchConfigs() brings in a document from a link or a file through the
 * same apply() step, and a fetch ends in finish(), which clears `fetching_` and tells the
 * subscribers. A web fetch gets there from the HTTP callback, the other cases from the next
 * beginFrame(), so handlers do not run inside fetchConfigs(). Only web results are written to the
 * cache.
 */
#include "platform/net/remote_config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <regex>

#include "platform/app/app.h"
#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"

FD_OPTION("--remote-config", "URL|FILE", "fetch the remote configuration from this https link or file")

namespace eng {
namespace {

constexpr const char* kCacheName = "remote_config.json";

std::filesystem::path cacheFile() {
    return Paths::dataDir() / kCacheName;
}

// The whole key must match: "AD2ImageLink" does, while "ADImageLink" has no number and does not.
bool isAdKey(const std::string& key) {
    static const std::regex pattern("AD[0-9]+(ImageLink|ButtonLink)");
    return std::regex_match(key, pattern);
}

// Written beside the old copy and renamed over it, so a crash never leaves half a file.
void writeCache(std::string_view text) {
    std::error_code ec;
    std::filesystem::create_directories(Paths::dataDir(), ec);
    const auto target = cacheFile();
    // The process id keeps two running copies of the program from writing the same temporary file.
    const auto temp = target.string() + "." + std::to_string(getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    size_t at = 0;
    // write() may take fewer bytes than asked, so `at` moves on by what it took.
    while (ok && at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) ok = false;
        else at += size_t(n);
    }
    // The calls stand before `ok` in each condition, so close() runs even after a failed write or
    // fsync.
    if (fd >= 0) ok = (::fsync(fd) == 0) && ok, ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        log::warn("remote configuration: cannot keep a copy in {}", target.string());
    }
}

}  // namespace

RemoteConfig::RemoteConfig(std::string source) : source_(std::move(source)) {
    auto shipped = Resources::resolve(kCacheName);
    if (shipped) {
        auto text = readTextFile(*shipped);
        if (text.ok()) apply(text.value(), ConfigOrigin::Default, "the shipped document");
    }
    std::error_code ec;
    // Applied second so that it replaces the shipped values; if it is rejected, those stay.
    if (std::filesystem::is_regular_file(cacheFile(), ec)) {
        auto text = readTextFile(cacheFile());
        if (text.ok()) apply(text.value(), ConfigOrigin::Cached, cacheFile().string());
    }
}

RemoteConfig* RemoteConfig::of(Engine& engine) {
    return engine.system<RemoteConfig>();
}

RemoteConfig* RemoteConfig::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

// Accepts a document in full or not at all, so one bad entry rejects every key. The size is tested
// before parsing, and the checks on known keys fix their types for later readers.
Result<Json> RemoteConfig::parseDocument(std::string_view text) {
    using R = Result<Json>;
    if (text.size() > kMaxDocumentBytes)
        return R::failure("larger than " + std::to_string(kMaxDocumentBytes) + " bytes");
    auto parsed = Resources::parse(text, "remote configuration");
    if (!parsed.ok()) return R::failure(parsed.error());
    Json& doc = parsed.value();
    if (!doc.is_object()) return R::failure("not an object of keys");
    for (auto& [key, value] : doc.items()) {
        if (key.empty() || key.size() > 128) return R::failure("a key of " + std::to_string(key.size()) + " characters");
        const bool number = value.is_number_integer() || value.is_number_float();
        if (!(value.is_string() || number || value.is_boolean()))
            return R::failure("\"" + key + "\" is not a string, number or boolean");
        if (value.is_string() && value.get_ref<const std::string&>().size() > 4096)
            return R::failure("\"" + key + "\" is longer than 4096 characters");
        // The integer test rejects 3.0 and "3" as well as values out of range.
        if (key == "AdsNumber") {
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > kMaxAds)
                return R::failure("\"AdsNumber\" is not a whole number from 0 to " + std::to_string(kMaxAds));
        } else if ((key == "NewsTitle" || key == "NewsImage" || key == "SoonImage" || key == "VideoAdImage" ||
                    key == "VideoAdTitle" || isAdKey(key)) &&
                   !value.is_string()) {
            return R::failure("\"" + key + "\" is not a string");
        }
    }
    return std::move(doc);
}

// Replaces the values rather than merging them, so a key missing from the new document is gone. On
// failure the values and their origin stay as they were.
bool RemoteConfig::apply(std::string_view text, ConfigOrigin origin, std::string_view from) {
    auto doc = parseDocument(text);
    if (!doc.ok()) {
        log::warn("remote configuration from {} is ignored: {}", from, doc.error());
        return false;
    }
    values_ = std::move(doc.value());
    origin_ = origin;
    return true;
}

// Falls back for a missing key, a float such as 3.0, or a number int cannot hold: 3000000000 is
// over 2147483647.
int RemoteConfig::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !it->is_number_integer()) return fallback;
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
    return int(v);
}

std::string RemoteConfig::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

void RemoteConfig::subscribe(const Component& owner, Handler handler) {
    subscribers_.push_back({Ref<Component>(&owner), std::move(handler)});
}

// A call during a fetch is ignored; subscribers hear the result of the one under way. With no
// source the fetch succeeds without changing values or origin.
void RemoteConfig::fetchConfigs(const UserAttributes&, const AppAttributes&) {
    if (fetching_) return;
    fetching_ = true;
    if (source_.empty()) {
        finishNextFrame_ = true;
        pendingStatus_ = ConfigRequestStatus::Success;
        return;
    }
    if (source_.find("://") != std::string::npos) {
        HttpClient* http = HttpClient::current();
        if (!http) {
            finishNextFrame_ = true;
            pendingStatus_ = ConfigRequestStatus::Failed;
            return;
        }
        HttpOptions o;
        o.maxBytes = kMaxDocumentBytes;
        o.timeoutSeconds = 10;
        // Holding the request in a member keeps it alive until the callback; when this object
        // goes, the request is cancelled, so the callback cannot use a dead `this`.
        request_ = http->get(source_, o, [this](const HttpResponse& r) { fetched(r); });
        return;
    }
    // A file: shipped beside the assets (relative) or anywhere the command line names.
    std::optional<std::filesystem::path> file;
    if (std::filesystem::path(source_).is_absolute())
        file = source_;
    else
        file = Resources::resolve(source_);
    std::error_code ec;
    auto size = file ? std::filesystem::file_size(*file, ec) : 0;
    // Stays Failed unless the document is read and applied. New values are readable at once here,
    // while the handlers are told by the next beginFrame().
    ConfigRequestStatus status = ConfigRequestStatus::Failed;
    if (!file || ec) {
        log::warn("remote configuration: cannot read {}", source_);
    } else if (size > kMaxDocumentBytes) {
        log::warn("remote configuration from {} is ignored: larger than {} bytes", source_, kMaxDocumentBytes);
    } else if (auto text = readTextFile(*file); !text.ok()) {
        log::warn("remote configuration: {}", text.error());
    } else if (apply(text.value(), ConfigOrigin::Remote, source_)) {
        status = ConfigRequestStatus::Success;
    }
    finishNextFrame_ = true;
    pendingStatus_ = status;
}

void RemoteConfig::fetched(const HttpResponse& r) {
    ConfigRequestStatus status = ConfigRequestStatus::Failed;
    if (!r.ok) {
        if (r.error == "network is off")
            log::info("remote configuration: not fetched, the network is off; the {} copy stays",
                      origin_ == ConfigOrigin::Default ? "shipped" : "kept");
        else
            log::warn("remote configuration: {}  |  URL:{}", r.error, source_);
    } else if (apply(r.body, ConfigOrigin::Remote, source_)) {
        // Only text that passed validation is kept for the next start.
        writeCache(r.body);
        status = ConfigRequestStatus::Success;
    }
    finish(status);
}

void RemoteConfig::beginFrame(Engine&) {
    if (!finishNextFrame_) return;
    // Cleared first, because a handler may start another fetch that sets it again.
    finishNextFrame_ = false;
    finish(pendingStatus_);
}

void RemoteConfig::finish(ConfigRequestStatus status) {
    // Cleared before the handlers run, or a fetch started by one would be ignored.
    fetching_ = false;
    const ConfigResponse response{origin_, status};
    // Handlers may subscribe or fetch again; they run on a copy of the list.
    std::erase_if(subscribers_, [](const Subscriber& s) { return !s.owner || s.owner->isBeingDestroyed(); });
    auto list = subscribers_;
    // Each owner is tested again, since an earlier handler may have destroyed it.
    for (auto& s : list)
        if (s.owner && !s.owner->isBeingDestroyed()) s.handler(response);
}

// The command line option wins over the `RemoteConfigUrl` setting.
FD_FACILITY("remote-config", 13, [](Engine& e, const Options& options) {
    const std::string source = options.has("--remote-config") ? options.get("--remote-config")
                                                               : App::settingString("RemoteConfigUrl");
    e.addSystem(std::make_unique<RemoteConfig>(source));
    return true;
})

}  // namespace eng
