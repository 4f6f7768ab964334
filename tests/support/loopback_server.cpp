/*
 * Provides two local peers for network tests: an HTTP server that runs registered routes and
 * counts requests, and a raw socket that resets its connections. Both run on a thread of their own
 * and let the system choose the port, which url() puts into the address. For the server, routes
 * come first, then start(), and only then url(), since the port is unknown until the bind. Both
 * destructors raise a stop flag, wake the thread and join it.
 */
#include "support/loopback_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/render/screenshot.h"

namespace test {

LoopbackServer::LoopbackServer() {
    // One request per connection, so stopping never waits for an idle kept-alive client.
    server_.set_keep_alive_max_count(1);
    // Runs before a route is chosen, so paths without a route are counted too, and each hop of a
    // redirect counts under its own path. Returning Unhandled lets the normal routing go on. The
    // lock is needed because requests are handled on other threads than the test's.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(mutex_);
        ++hits_[req.path];
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void LoopbackServer::start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the listening loop has begun does nothing and leaves that loop waiting
    // for a connection for ever, so a test that ends at once hung in its teardown: start
    // returns once the server listens (the socket is bound already, so this is quick).
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Set before stop(), so that a handler waiting in slowly() returns within about 20 ms instead
    // of holding up the join for its full delay.
    stopping_ = true;
    server_.stop();
    // The thread is not joinable if start() was never called.
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Uses find, since operator[] would insert an entry for a path nobody requested and is not
    // available on a const map.
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int LoopbackServer::totalHits() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [path, count] : hits_)
        n += count;
    return n;
}

void LoopbackServer::slowly(double seconds) const {
    for (double t = 0; t < seconds && !stopping_; t += 0.02)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

ResettingPeer::ResettingPeer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below reads back which one it chose. The
    // socket listens before the thread starts, so a client may connect as soon as the constructor
    // returns.
    a.sin_port = 0;
    bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listenFd_, 8);
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
        while (!stopping_) {
            const int fd = accept(listenFd_, nullptr, nullptr);
            // A failed accept ends the loop, which is also how the destructor gets the thread out
            // of a blocking accept.
            if (fd < 0) break;
            // Waits for the first part of the request, so the client has already sent something
            // when the reset arrives.
            char buf[512];
            (void)!read(fd, buf, sizeof buf);
            linger l{1, 0};  // close with a reset, not a goodbye
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            close(fd);
        }
    });
}

ResettingPeer::~ResettingPeer() {
    stopping_ = true;
    // On Linux, shutdown wakes a thread blocked in accept, which close alone does not do; without
    // it the join could wait for ever.
    shutdown(listenFd_, SHUT_RDWR);
    close(listenFd_);
    thread_.join();
}

std::string ResettingPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void addPictureRoutes(LoopbackServer& server) {
    auto& r = server.routes();
    // Encoded once and captured by value, because the handlers run long after this function has
    // returned.
    const std::string picture = pngBytes(64, 32);
    r.Get("/picture.png", [picture](const httplib::Request&, httplib::Response& res) {
        res.set_content(picture, "image/png");
    });
    r.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    r.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    r.Get("/slow.png", [&server, picture](const httplib::Request&, httplib::Response& res) {
        server.slowly(3);
        res.set_content(picture, "image/png");
    });
    r.Get("/big.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200000, 'x'), "image/png");
    });
    const std::string huge = pngBytes(3000, 10);
    r.Get("/huge.png", [huge](const httplib::Request&, httplib::Response& res) { res.set_content(huge, "image/png"); });
    r.Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) {
        // Begins with the first four bytes of the PNG signature and then breaks off into text, so
        // a check of those bytes alone would accept it.
        res.set_content(std::string("\x89PNG but not really a picture at all"), "image/png");
    });
    r.Get("/moved.png", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/picture.png"); });
    r.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
}

std::string pngBytes(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    // Widened to size_t before multiplying, so large sizes do not overflow int; 3000 × 10 pixels
    // take 120 000 bytes.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    // The picture goes through a file because writePng writes to a path. The process id in the
    // name keeps test programs running side by side apart.
    const auto file = std::filesystem::temp_directory_path() /
                      ("flipdrive-png-" + std::to_string(getpid()) + "-" + std::to_string(w) + "x" +
                       std::to_string(h) + ".png");
    auto written = eng::writePng(file, w, h, rgba);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    // A failed write gives an empty string, not a partial picture.
    return written.ok() ? bytes : std::string();
}

}  // namespace test
