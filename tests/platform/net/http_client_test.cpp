// The HTTP client against real servers on loopback: pictures, every way a request can
// fail, what the URL policy refuses, cancelling, and waiting for a request in a sequence.
#include "platform/net/http_client.h"

#include "platform/net/curl_library.h"

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/net/url_policy.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace {

using test::pumpUntil;

// Each test gets its own loopback server and a client set up to talk to it. Tests compare the
// server's hit counts with the responses to tell a refused request from one that was sent and
// failed.
class Http : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        test::addPictureRoutes(server_);
        server_.start();
        http_ = &test::loopbackClient(engine());
    }

    // Takes the request by value to keep it alive while frames run, since dropping it would cancel
    // it. Frames must be pumped because results are handed over only inside one. The check is an
    // EXPECT because gtest's fatal ASSERT cannot be used in a function that returns a value.
    eng::HttpResponse fetch(eng::HttpRequest request) {
        EXPECT_TRUE(pumpUntil(engine(), [&] { return request.done(); })) << "no answer";
        return request.response();
    }

    test::LoopbackServer server_;
    // Not owned; it is the client of the engine present at SetUp(). After restart(), ask
    // HttpClient::of(engine()) again.
    eng::HttpClient* http_ = nullptr;
};

TEST_F(Http, PicturesArriveDecoded) {
    for (const char* path : {"/picture.png", "/moved.png"}) {
        SCOPED_TRACE(path);
        auto r = fetch(http_->getPicture(server_.url(path)));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_TRUE(r.texture);
        EXPECT_EQ(r.texture->width(), 64);
        EXPECT_EQ(r.texture->height(), 32);
        // The tolerance is smaller than one 8-bit colour step, 1/255 or about 0.004, so a value of
        // 199 or 201 would fail.
        EXPECT_NEAR(r.texture->pixel(5, 5).r, 200 / 255.0f, 1e-3f);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "image/png");
    }
    auto text = fetch(http_->get(server_.url("/text")));
    EXPECT_TRUE(text.ok);
    EXPECT_EQ(text.body, "hello");
    // get() leaves the body as it came and decodes no picture, unlike getPicture().
    EXPECT_FALSE(text.texture);
}

TEST_F(Http, EveryFailureIsAnErrorText) {
    struct Case {
        const char* path;
        const char* error;  // a piece of the error text
    } cases[] = {
        {"/missing.png", "HTTP/1.1 404 Not Found"},
        {"/slow.png", "imed out"},
        {"/big.png", "larger than 100000 bytes"},
        {"/huge.png", "over the limit of 2048 a side"},
        {"/garbage.png", "not a picture"},
        {"/loop", "redirects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eng::PictureLimits limits;
        // Lowers only the byte limit; the limit on the picture's sides keeps its default, which
        // the 2048 case relies on. The 0.5 passed below is the timeout in seconds that the slow
        // path runs into.
        limits.maxBytes = 100000;
        auto r = fetch(http_->getPicture(server_.url(c.path), limits, 0.5));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.texture);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // This failure happens on the connection itself, before any HTTP status. Its wording is not
    // pinned down, only that there is one.
    test::ResettingPeer peer;
    auto r = fetch(http_->getPicture(peer.url("/x.png")));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(Http, RefusedLinksNeverReachAServer) {
    // Cuts off scheme and host and keeps the port with its colon, such as ":8080". The refused
    // links then carry the test server's own port, so a link let through by mistake could show up
    // in its hit count.
    const std::string port = server_.url("").substr(std::string("http://127.0.0.1").size());
    struct Case {
        std::string url;
        // Set on the client before the fetch. Plain http to loopback is refused without it; with
        // it, https to an outside host is refused instead.
        bool loopbackTesting;
        const char* error;
    } cases[] = {
        {server_.url("/picture.png"), false, "plain http is not fetched"},
        {"http://10.1.2.3" + port + "/picture.png", true, "plain http is not fetched"},
        {"https://example.org/picture.png", true, "loopback addresses only"},
        {"ftp://127.0.0.1" + port + "/picture.png", true, "scheme \"ftp\""},
        {"file:///etc/passwd", true, "scheme \"file\""},
        {"../settings.json", true, "not an https link"},
        {"/etc/passwd", true, "not an https link"},
        {"", true, "no URL"},
        {"https://", true, "without a host"},
        {"https://exa mple.org/", true, "spaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        http_->setLoopbackTesting(c.loopbackTesting);
        auto r = fetch(http_->getPicture(c.url));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // The refusals come from checking the URL, before any connection is made.
    EXPECT_EQ(server_.totalHits(), 0);
}

TEST_F(Http, NetworkOffFailsWebLinksButLoadsShippedFiles) {
    http_->setNetworkEnabled(false);
    auto web = fetch(http_->getPicture(server_.url("/picture.png")));
    EXPECT_EQ(web.error, "network is off");
    EXPECT_EQ(server_.totalHits(), 0);
    // A relative path names a file shipped with the game, so it is loaded without the network but
    // returned through the same kind of response.
    auto shipped = fetch(http_->getPicture("remote/News.jpg"));
    ASSERT_TRUE(shipped.ok) << shipped.error;
    EXPECT_GT(shipped.texture->width(), 0);
    auto missing = fetch(http_->getPicture("remote/NoSuchPicture.jpg"));
    EXPECT_FALSE(missing.ok);
}

TEST_F(Http, TheEngineStartsWithTheNetworkOffWhenHeadless) {
    restart();
    EXPECT_FALSE(eng::HttpClient::of(engine())->networkEnabled());
    restart({"--network"});
    EXPECT_TRUE(eng::HttpClient::of(engine())->networkEnabled());
    // With both switches given in this order, the one that turns the network off wins.
    restart({"--network", "--no-network"});
    EXPECT_FALSE(eng::HttpClient::of(engine())->networkEnabled());
}

TEST_F(Http, ResultsAreHandedOverAtTheStartOfAFrame) {
    int calls = 0;
    eng::HttpRequest r = http_->get(server_.url("/text"), {}, [&](const eng::HttpResponse& res) {
        ++calls;
        EXPECT_TRUE(engine().inFrame());
        EXPECT_EQ(res.body, "hello");
    });
    // The answer comes while no frame runs; it waits for the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Even if the transfer has finished by now, the request does not count as done until a frame
    // hands the result over. Callbacks can therefore rely on running inside a frame.
    EXPECT_FALSE(r.done());
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(pumpUntil(engine(), [&] { return r.done(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(http_->inFlight(), 0u);
}

TEST_F(Http, ACancelledRequestNeverCompletes) {
    int calls = 0;
    {
        eng::HttpRequest r = http_->get(server_.url("/slow.png"), {}, [&](const eng::HttpResponse&) { ++calls; });
        // Gives the request time to get under way, so that a running transfer is cancelled and not
        // just a queued one.
        stepFrames(2);
    }  // dropped: cancelled
    // The count falls as soon as the handle is dropped; no frame is needed in between.
    EXPECT_EQ(http_->inFlight(), 0u);
    // A second request is carried through to its end, and five frames follow, so a late callback
    // of the cancelled one would have had its chance to run.
    eng::HttpRequest after = http_->get(server_.url("/text"));
    ASSERT_TRUE(pumpUntil(engine(), [&] { return after.done(); }));
    stepFrames(5);
    EXPECT_EQ(calls, 0);
}

// A component whose sequence waits for a request, as components do in the game.
class Waiter final : public eng::Component {
  public:
    std::string url;
    // Counts onFrame() calls, which shows that the waiting sequence does not hold up the frames.
    int frames = 0;
    // Raised only after the wait, so it stays 0 for a sequence that is ended while waiting.
    int finished = 0;
    std::string error;
    void onFrame() override { ++frames; }
    void go() { startSequence(run()); }
    eng::Sequence run() {
        // The request is a local of the coroutine. When the sequence is ended its frame is
        // destroyed, the request goes with it, and that cancels the transfer.
        eng::HttpRequest request = eng::HttpClient::current()->get(url);
        const eng::HttpResponse& r = co_await request;
        // Copied into the component, because the request and its response do not outlive the
        // coroutine.
        error = r.error;
        ++finished;
    }
};

TEST_F(Http, ASequenceWaitsForItsRequestWhileFramesRunOn) {
    auto& o = engine().createObject("Waiter");
    auto* w = &o.addComponent<Waiter>();
    w->url = server_.url("/slow.png");
    w->go();
    stepFrames(10);
    EXPECT_EQ(w->finished, 0);
    EXPECT_GE(w->frames, 10);
    // Deactivating the object ends the sequence and with it the request.
    o.setActive(false);
    stepFrames(1);
    EXPECT_EQ(http_->inFlight(), 0u);
    o.setActive(true);
    w->url = server_.url("/text");
    w->go();
    // The count reaches exactly 1 although go() was called twice: the sequence ended by the
    // deactivation did not resume when the object became active again.
    ASSERT_TRUE(pumpUntil(engine(), [&] { return w->finished == 1; }));
    EXPECT_EQ(w->error, "");
    // Destroying the object while it waits ends it too.
    w->url = server_.url("/slow.png");
    w->go();
    // After this the object and w must not be used; the check below looks only at the client.
    engine().destroy(&o);
    stepFrames(2);
    EXPECT_EQ(http_->inFlight(), 0u);
}

TEST_F(Http, InTestsEveryConnectionStaysOnLoopback) {
    // A redirect to another machine still lands on 127.0.0.1, without a name lookup.
    const std::string port = server_.url("").substr(std::string("http://127.0.0.1").size());
    test::LoopbackServer other;
    // The redirect names another host but keeps the port of server_. If the connection is turned
    // back to loopback it arrives at server_, whose hit count proves it. The port is captured by
    // value so that the handler has its own copy.
    other.routes().Get("/away.png", [port](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://pictures.example.org" + port + "/picture.png");
    });
    other.start();
    auto r = fetch(http_->getPicture(other.url("/away.png")));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(server_.hits("/picture.png"), 1);
}

// Certificates are checked: a server with a certificate nobody vouches for is refused.
TEST_F(Http, AnUntrustedCertificateIsRefused) {
    const auto dir = dataDir();
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    // The certificate names the right address and is valid for a day, so the missing trust in its
    // issuer is the only reason left to refuse it.
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a test certificate";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    int hits = 0;
    tls.Get("/picture.png", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content(test::pngBytes(4, 4), "image/png");
    });
    // Binding before the serving thread starts makes the chosen port known in time for the URL.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });
    auto r = fetch(http_->getPicture("https://127.0.0.1:" + std::to_string(port) + "/picture.png"));
    tls.stop();
    // Joined before hits is read, because the handler changes it on the server's thread. A
    // std::thread that is still joinable when destroyed would also end the program.
    serving.join();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    // The connection is given up during the handshake, so no request reaches the handler.
    EXPECT_EQ(hits, 0);
}

// libcurl is opened at the first web request. Without it (or with a library that lacks
// what the client calls) web requests fail with the loader's reason; shipped files load.
TEST_F(Http, WithoutTheNetworkLibraryWebRequestsFailAndShippedFilesStillLoad) {
    struct Case {
        // The first name cannot be opened at all. The second is a real library that opens but has
        // none of curl's functions, so the failure comes at the symbol lookup.
        const char* soname;
        const char* error;  // a piece of the error text
    } cases[] = {
        {"libflipdrive-no-such-curl.so.4", "libflipdrive-no-such-curl.so.4 cannot be loaded"},
        {"libz.so.1", "libz.so.1 lacks curl_global_init"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        // Replaces the library for later requests; the outcome of the previous case must not stick
        // to the client.
        http_->useNetworkLibrary(c.soname);
        auto web = fetch(http_->getPicture(server_.url("/picture.png")));
        EXPECT_FALSE(web.ok);
        EXPECT_NE(web.error.find(c.error), std::string::npos) << web.error;
        auto shipped = fetch(http_->getPicture("remote/News.jpg"));
        EXPECT_TRUE(shipped.ok) << shipped.error;
    }
    // Neither case sent anything, so the single hit at the end belongs to the real library alone.
    EXPECT_EQ(server_.totalHits(), 0);
    // The real library, opened now by the same client, fetches as before.
    http_->useNetworkLibrary(eng::CurlLibrary::kSoname);
    auto web = fetch(http_->getPicture(server_.url("/picture.png")));
    EXPECT_TRUE(web.ok) << web.error;
    EXPECT_EQ(server_.hits("/picture.png"), 1);
}

TEST(UrlPolicy, LoopbackHostsAreNumbersOnly) {
    // The whole 127 block counts as loopback, not just its first address, and the IPv6 form is
    // given in brackets as in a URL.
    for (const char* host : {"127.0.0.1", "127.1.2.3", "[::1]"}) EXPECT_TRUE(eng::isLoopbackHost(host)) << host;
    // "localhost" is refused because it is a name, and what it resolves to is up to the machine.
    // The others have too few or too many parts, a part above 255, an address outside the block,
    // or trailing text.
    for (const char* host : {"localhost", "127.0.0", "127.0.0.1.5", "127.0.0.256", "128.0.0.1", "[::2]", "127.0.0.1x"})
        EXPECT_FALSE(eng::isLoopbackHost(host)) << host;
    // The user part before the @ and the port are stripped, so the policy judges the host that
    // would really be contacted.
    EXPECT_EQ(eng::checkFetchUrl("https://user@127.0.0.1:99/x", true).host, "127.0.0.1");
    EXPECT_EQ(eng::checkFetchUrl("https://pics.example.org/a.png", false).kind, eng::UrlKind::Https);
    EXPECT_EQ(eng::checkFetchUrl("remote/News.jpg", false).kind, eng::UrlKind::AssetFile);
}

}  // namespace
