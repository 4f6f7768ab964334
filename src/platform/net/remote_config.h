#pragma once
// Remote configuration: a flat JSON object of keys ("NewsTitle", "AdsNumber",
// "AD0ImageLink", ...) that the game reads by key with a default.
//
// Where it comes from, in order: the shipped document assets/remote_config.json, then
// the last good fetched copy kept in the data folder as remote_config.json, then a fetch
// from the source: `--remote-config URL|FILE`, else the setting "RemoteConfigUrl" (an
// https link, or a file path; empty: nothing to fetch). A fetched document that is
// malformed, larger than kMaxDocumentBytes or has a wrongly typed value is reported in
// one warning and the previous configuration stays. Either way every subscriber's
// handler runs once the fetch has finished, between frames. Fetches asked for while one
// runs join it: one request, one notification. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"
#include "platform/core/result.h"
#include "platform/data/json.h"
#include "platform/net/http_client.h"

namespace eng {

class Component;

/// The attribute records of a fetch; the game sends none, so both are empty.
struct UserAttributes {};
struct AppAttributes {};

enum class ConfigOrigin { Default, Cached, Remote };
enum class ConfigRequestStatus { Success, Failed };

struct ConfigResponse {
    ConfigOrigin requestOrigin = ConfigOrigin::Default;  ///< where the held configuration came from
    ConfigRequestStatus status = ConfigRequestStatus::Success;
};

class RemoteConfig final : public EngineSystem {
  public:
    static constexpr size_t kMaxDocumentBytes = 256 * 1024;
    static constexpr int kMaxAds = 64;

    explicit RemoteConfig(std::string source);
    static RemoteConfig* of(Engine& engine);
    static RemoteConfig* current();

    using Handler = std::function<void(const ConfigResponse&)>;
    /// `handler` runs after every completed fetch while `owner` lives.
    void subscribe(const Component& owner, Handler handler);
    void fetchConfigs(const UserAttributes& user, const AppAttributes& app);
    bool fetching() const { return fetching_; }

    /// The integer under `key`, or `fallback` when it is absent or not an integer.
    int getInt(std::string_view key, int fallback = 0) const;
    /// The string under `key`, or `fallback` when it is absent or not a string.
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    ConfigOrigin origin() const { return origin_; }

    const std::string& source() const { return source_; }
    void setSource(std::string source) { source_ = std::move(source); }

    /// The document as an object of keys, or what is wrong with it.
    static Result<Json> parseDocument(std::string_view text);
    /// Takes the document when it is acceptable; otherwise one warning naming `from`.
    bool apply(std::string_view text, ConfigOrigin origin, std::string_view from);

    int order() const override { return -80; }
    void beginFrame(Engine&) override;

  private:
    void finish(ConfigRequestStatus status);
    void fetched(const HttpResponse& response);

    std::string source_;
    Json values_ = Json::object();
    ConfigOrigin origin_ = ConfigOrigin::Default;
    bool fetching_ = false;
    bool finishNextFrame_ = false;
    ConfigRequestStatus pendingStatus_ = ConfigRequestStatus::Success;
    HttpRequest request_;
    struct Subscriber {
        Ref<Component> owner;
        Handler handler;
    };
    std::vector<Subscriber> subscribers_;
};

}  // namespace eng
