#pragma once
// HTTP client: one libcurl multi handle on one worker thread per engine (the thread started
// with the first request, libcurl opened with the first web request: curl_library.h). A request is made on the main thread and its result is handed back at
// the start of a later frame (phase 1, before any component runs), so a timed sequence
// can wait for it without holding up a frame:
//
//   HttpRequest request = HttpClient::current()->getPicture(url);
//   co_await request;                          // keep the request in a named local
//   if (request.response().ok) show(request.response().texture);
//
// Every request has a time-out, a redirect limit and a size cap; TLS certificates are
// checked. A request ends when its HttpRequest is destroyed: the sequence that holds it
// stops, or the component that holds it goes. Pictures are decoded on the worker.
//
// What may be fetched is url_policy.h's. With the network off (headless runs unless
// --network is given; --no-network anywhere) web requests fail at once with "network is
// off"; asset files still load. Main thread only, apart from the worker's own internals.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/app.h"
#include "platform/core/engine_system.h"
#include "platform/core/sequence.h"
#include "platform/net/picture_decoder.h"

namespace eng {

struct HttpResponse {
    bool ok = false;
    long status = 0;    ///< HTTP status of the last answer, 0 without one
    std::string error;  ///< why it failed: "HTTP/1.1 404 Not Found", "Timeout was reached", ...
    std::string contentType;
    std::string body;                  ///< empty for pictures
    std::shared_ptr<Texture> texture;  ///< pictures only
    double seconds = 0;                ///< from the request to its hand-over to the main thread
};

struct HttpOptions {
    double timeoutSeconds = 10;  ///< whole request, connection and redirects included
    int maxRedirects = 5;
    size_t maxBytes = size_t(8) << 20;  ///< body bytes; more ends the request with an error
    bool picture = false;               ///< decode the body into `texture`
    PictureLimits pictureLimits;
};

namespace detail {
struct RequestState;
struct ClientCore;
}  // namespace detail

/// A request in flight, move-only. Destroying it before it finished cancels it.
class HttpRequest {
  public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::RequestState> state) : state_(std::move(state)) {}
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest() { cancel(); }

    bool valid() const { return state_ != nullptr; }
    bool done() const;
    /// The result; valid once done().
    const HttpResponse& response() const;
    /// Ends the request now; it never completes.
    void cancel();

    // Awaiting in a timed sequence resumes it in the frame the result is handed over.
    bool await_ready() const noexcept { return !state_ || done(); }
    void await_suspend(coro::coroutine_handle<SequencePromise> h);
    const HttpResponse& await_resume() const { return response(); }

  private:
    std::shared_ptr<detail::RequestState> state_;
};

class HttpClient final : public EngineSystem {
  public:
    explicit HttpClient(bool networkEnabled);
    ~HttpClient() override;

    static HttpClient* of(Engine& engine);
    /// The current engine's client, or null.
    static HttpClient* current();

    /// Starts a request; `onDone` (optional) runs on the main thread when it is handed over.
    HttpRequest get(const std::string& url, HttpOptions options = {},
                    std::function<void(const HttpResponse&)> onDone = {});
    /// A picture: `get` with `picture` set and the picture's byte cap; without a time-out
    /// given, pictureTimeout().
    HttpRequest getPicture(const std::string& url, PictureLimits limits = {}, double timeoutSeconds = -1);
    double pictureTimeout() const { return pictureTimeout_; }
    void setPictureTimeout(double seconds) { pictureTimeout_ = seconds; }

    bool networkEnabled() const;
    void setNetworkEnabled(bool on);
    /// Plain http to loopback addresses and nothing but loopback addresses (tests only).
    void setLoopbackTesting(bool on);
    bool loopbackTesting() const;

#ifndef FLIPDRIVE_WEB
    /// The soname of libcurl, opened at the first web request (tests name a missing one to
    /// see every web request fail with the loader's error; never a name from outside input).
    void useNetworkLibrary(std::string soname);
#endif
    /// How the last web request ended: None before any, Reached when a server answered
    /// (with any status), Unreachable when no connection could be made.
    enum class Outcome { None, Reached, Unreachable };
    Outcome lastOutcome() const;
    /// Tests fix what App::internetReachability answers; nullopt gives the real check back.
    void forceReachability(std::optional<NetworkReachability> value);
    std::optional<NetworkReachability> forcedReachability() const;
    /// Requests started and not yet handed over.
    size_t inFlight() const;

    int order() const override { return -90; }
    void beginFrame(Engine&) override;
    /// Hands over what the worker has finished (beginFrame calls it).
    void deliver();

  private:
    std::shared_ptr<detail::ClientCore> core_;
    double pictureTimeout_ = 10;
};

}  // namespace eng
