// The remote configuration: the shipped document, fetching from a loopback server, the
// kept copy that serves offline, and documents that are refused while the old one stays.
#include "platform/net/remote_config.h"

#include <fstream>

#include "platform/core/component.h"
#include "platform/data/resources.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace {

using eng::ConfigOrigin;
using eng::ConfigRequestStatus;
using test::pumpUntil;

// Stands in for a component that reads the configuration when a fetch completes.
class Listener final : public eng::Component {
  public:
    // Kept in order of arrival, so the size counts notifications and the last element is the
    // newest one.
    std::vector<eng::ConfigResponse> responses;
    void onCreate() override {
        eng::RemoteConfig::current()->subscribe(*this, [this](const eng::ConfigResponse& r) { responses.push_back(r); });
    }
};

// Runs the configuration against a loopback server whose answer each test sets with serve(). A
// fetch goes out over HTTP, and its outcome comes back through the listener while the engine is
// pumped.
class RemoteConfigTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        server_.routes().Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
            // cpp-httplib calls handlers on its own worker threads, while serve() writes from the
            // test's thread. The lock keeps body and status a matching pair.
            std::lock_guard lock(mutex_);
            res.status = status_;
            res.set_content(body_, "application/json");
        });
        server_.start();
        useServer();
    }
    // Client, source and listener belong to one engine, so a test that calls restart() must call
    // this again before it fetches.
    void useServer() {
        test::loopbackClient(engine());
        config().setSource(server_.url("/config.json"));
        listener_ = &engine().createObject("Listener").addComponent<Listener>();
    }
    void serve(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
    }
    eng::RemoteConfig& config() { return *eng::RemoteConfig::of(engine()); }
    // Fetches and waits for the notification.
    eng::ConfigResponse fetch() {
        // Waiting for the count to grow, not for a non-empty list, keeps an earlier response from
        // passing as this one.
        const size_t before = listener_->responses.size();
        config().fetchConfigs({}, {});
        EXPECT_TRUE(pumpUntil(engine(), [&] { return listener_->responses.size() > before; }));
        // EXPECT_TRUE does not stop the test, so after a timeout the list may still be empty, and
        // back() on an empty vector is undefined.
        return listener_->responses.empty() ? eng::ConfigResponse{} : listener_->responses.back();
    }
    // A missing file also reads as an empty string, which is how a test sees that nothing was
    // kept.
    std::string cached() {
        std::ifstream in(dataDir() / "remote_config.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    test::LoopbackServer server_;
    std::mutex mutex_;
    std::string body_ = "{}";
    int status_ = 200;
    // Not owned: the component lives on an object of the current engine, and useServer() points
    // this at a new one.
    Listener* listener_ = nullptr;
};

TEST_F(RemoteConfigTest, TheShippedDocumentHoldsNewsAndHouseAds) {
    // SetUp has already pointed the source at the loopback server; restarting without useServer()
    // shows the state the game starts in.
    restart();
    EXPECT_EQ(config().origin(), ConfigOrigin::Default);
    EXPECT_FALSE(config().getString("NewsTitle").empty());
    EXPECT_EQ(config().getInt("AdsNumber"), 2);
    for (const char* key : {"NewsImage", "SoonImage", "AD0ImageLink", "AD1ImageLink"})
        EXPECT_TRUE(eng::Resources::resolve(config().getString(key)).has_value()) << key;
    EXPECT_EQ(config().source(), "") << "the shipped game fetches nothing until a link is set";
}

TEST_F(RemoteConfigTest, AFetchedDocumentIsKeptAndServesOffline) {
    const std::string doc = R"({"NewsTitle": "Fresh news", "AdsNumber": 3, "AD2ImageLink": "https://example.org/a.png"})";
    serve(doc);
    auto r = fetch();
    EXPECT_EQ(r.status, ConfigRequestStatus::Success);
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Remote);
    EXPECT_EQ(config().getString("NewsTitle"), "Fresh news");
    EXPECT_EQ(config().getInt("AdsNumber"), 3);
    EXPECT_EQ(config().getString("NewsImage", "none"), "none") << "the fetched document replaces the whole set";
    // Compared as raw text: the copy on disk is the body as served, not a rewritten form of it.
    EXPECT_EQ(cached(), doc);

    // The next run starts from the kept copy; offline its fetch fails and the copy stays.
    restart();
    EXPECT_EQ(config().origin(), ConfigOrigin::Cached);
    EXPECT_EQ(config().getString("NewsTitle"), "Fresh news");
    useServer();
    eng::HttpClient::of(engine())->setNetworkEnabled(false);
    r = fetch();
    EXPECT_EQ(r.status, ConfigRequestStatus::Failed);
    // A failed fetch reports the origin of the values still in force, here the copy read at the
    // start.
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Cached);
    EXPECT_EQ(config().getInt("AdsNumber"), 3);
    EXPECT_EQ(logs().count(eng::log::Level::Warning), 0) << "being offline is no fault";
    // The one hit is the first fetch; the offline one never reached the server.
    EXPECT_EQ(server_.totalHits(), 1);
}

TEST_F(RemoteConfigTest, ABadDocumentIsOneWarningAndTheOldOneStays) {
    const std::string title = config().getString("NewsTitle");
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* warning;
    } cases[] = {
        {"not JSON", "{\"NewsTitle\": ", 200, "remote configuration"},
        {"a list", "[1, 2]", 200, "not an object of keys"},
        {"a nested value", R"({"News": {"Title": "x"}})", 200, "not a string, number or boolean"},
        {"a number as title", R"({"NewsTitle": 5})", 200, "\"NewsTitle\" is not a string"},
        {"a link as number", R"({"AD0ButtonLink": 1})", 200, "\"AD0ButtonLink\" is not a string"},
        {"the count as text", R"({"AdsNumber": "2"})", 200, "\"AdsNumber\" is not a whole number"},
        {"a negative count", R"({"AdsNumber": -1})", 200, "\"AdsNumber\" is not a whole number"},
        {"a huge count", R"({"AdsNumber": 100000})", 200, "\"AdsNumber\" is not a whole number"},
        {"oversized", "{\"NewsTitle\": \"" + std::string(300000, 'a') + "\"}", 200, "larger than"},
        {"an HTTP error", "{}", 500, "HTTP/1.1 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one engine, so the log is emptied to make the counts below belong to
        // this case alone.
        logs().clear();
        serve(c.body, c.status);
        auto r = fetch();
        EXPECT_EQ(r.status, ConfigRequestStatus::Failed);
        // One warning in total and one with the expected text together mean that no other warning
        // came along.
        EXPECT_EQ(logs().count(eng::log::Level::Warning), 1);
        EXPECT_EQ(logs().count(eng::log::Level::Warning, c.warning), 1);
        EXPECT_EQ(config().getString("NewsTitle"), title);
        EXPECT_EQ(config().getInt("AdsNumber"), 2);
        EXPECT_EQ(cached(), "") << "nothing bad is kept";
    }
}

TEST_F(RemoteConfigTest, FetchesAskedForTogetherShareOneRequest) {
    serve(R"({"AdsNumber": 1})");
    auto& second = engine().createObject("Second").addComponent<Listener>();
    // No frame runs between the two calls, so the second is made before the first has been
    // answered.
    config().fetchConfigs({}, {});
    config().fetchConfigs({}, {});
    ASSERT_TRUE(pumpUntil(engine(), [&] { return !listener_->responses.empty(); }));
    // Further frames give a surplus notification time to arrive; without them the counts of one
    // could pass too early.
    stepFrames(3);
    EXPECT_EQ(listener_->responses.size(), 1u);
    EXPECT_EQ(second.responses.size(), 1u);
    EXPECT_EQ(server_.hits("/config.json"), 1);
    // A subscriber that is gone hears nothing; a later fetch asks again.
    engine().destroy(&second.gameObject());
    // A frame passes before the next fetch, and `second` must not be touched from here on.
    stepFrames(1);
    fetch();
    EXPECT_EQ(server_.hits("/config.json"), 2);
    EXPECT_EQ(listener_->responses.size(), 2u);
}

TEST_F(RemoteConfigTest, FileSourcesAndTypedReads) {
    const auto file = dataDir() / "local.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // fetch reads it.
    std::ofstream(file) << R"({"AdsNumber": 1, "NewsTitle": "From a file", "Big": 5000000000, "Flag": true})";
    config().setSource(file.string());
    auto r = fetch();
    EXPECT_EQ(r.status, ConfigRequestStatus::Success);
    EXPECT_EQ(config().getString("NewsTitle"), "From a file");
    // A value of another type gives the fallback and is not converted: text yields 7 here, and the
    // number 1 below yields "d", not "1".
    EXPECT_EQ(config().getInt("NewsTitle", 7), 7);
    EXPECT_EQ(config().getString("AdsNumber", "d"), "d");
    // 5000000000 exceeds 2147483647, the largest 32-bit int, so the fallback comes back instead of
    // a truncated number.
    EXPECT_EQ(config().getInt("Big", -1), -1) << "beyond an int";
    EXPECT_EQ(config().getInt("Flag", -1), -1);
    EXPECT_EQ(config().getInt("Missing", 9), 9);
    config().setSource((dataDir() / "absent.json").string());
    EXPECT_EQ(fetch().status, ConfigRequestStatus::Failed);
    EXPECT_EQ(config().getString("NewsTitle"), "From a file");
}

}  // namespace
