#pragma once
// A real HTTP server for tests, on 127.0.0.1 and a port the system picks (cpp-httplib on
// its own thread), counting the requests per path; and a peer that accepts a connection
// and resets it. Nothing here listens on or reaches any other address.
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/http_client.h"

namespace test {

class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();
    /// Register routes before start().
    httplib::Server& routes() { return server_; }
    void start();
    std::string url(const std::string& path) const;
    int hits(const std::string& path) const;
    int totalHits() const;
    /// Handlers that wait use this to end early when the test is over.
    bool stopping() const { return stopping_; }
    /// Sleeps up to `seconds` in small steps, ending early when the server stops.
    void slowly(double seconds) const;

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
};

/// Accepts connections on 127.0.0.1 and resets each one at once.
class ResettingPeer {
  public:
    ResettingPeer();
    ~ResettingPeer();
    std::string url(const std::string& path) const;

  private:
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

/// Lets the engine's HTTP client reach loopback servers (and nothing else).
inline eng::HttpClient& loopbackClient(eng::Engine& engine) {
    eng::HttpClient* http = eng::HttpClient::of(engine);
    http->setNetworkEnabled(true);
    http->setLoopbackTesting(true);
    return *http;
}

/// Steps frames (with a short real pause each) until `done` or `seconds` of waiting.
template <class Pred>
bool pumpUntil(eng::Engine& engine, Pred done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine.step(1.0 / 60.0);
    }
    return true;
}

/// Routes that the picture tests share, registered before start():
///   /picture.png  a 64×32 PNG          /moved.png   a redirect to it
///   /missing.png  404                   /loop        a redirect to itself
///   /slow.png     the PNG after 3 s     /big.png     200 000 bytes
///   /huge.png     a 3000×10 PNG         /garbage.png bytes that are no picture
///   /text         "hello"
void addPictureRoutes(LoopbackServer& server);

/// The bytes of a PNG of `w`×`h` pixels of one colour.
std::string pngBytes(int w, int h, uint8_t r = 200, uint8_t g = 40, uint8_t b = 40);

}  // namespace test
