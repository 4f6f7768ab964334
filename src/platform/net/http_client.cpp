/*
 * Runs file and web fetches as numbered jobs on a worker and hands the results back on the main
 * thread. get() registers a request in `pending`, then either queues a job or puts an immediate
 * failure in `local`; deliver() collects from both, so callers see a single path. In the libcurl
 * build the two threads exchange jobs, cancels and results through vectors guarded by the worker's
 * mutex, and the transfers themselves are touched by the worker thread alone. Cancelling removes
 * the id from `pending`, and deliver() drops results whose id is no longer there.
 */
#include "platform/net/http_client.h"

#ifndef FLIPDRIVE_WEB
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net/curl_library.h"
#endif
#include <cstring>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/app/facility.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/net/url_policy.h"

FD_OPTION("--network", "", "let a headless run use the network (off by default when headless)")
FD_OPTION("--no-network", "", "never use the network (remote content comes from the shipped and cached copies)")

namespace eng {

using Clock = std::chrono::steady_clock;

namespace {

struct Job {
    uint64_t id = 0;
    std::string url;       // web link, or empty for a file
    std::filesystem::path file;
    HttpOptions options;
    bool loopbackOnly = false;
};

// A result on its way to deliver(). `outcome` stays None for results that say nothing about the
// network, such as files and refusals, and deliver() then leaves the last outcome alone.
struct Finished {
    uint64_t id = 0;
    HttpResponse response;
    HttpClient::Outcome outcome = HttpClient::Outcome::None;
};

// Last step shared by file and web requests. With `picture` set the bytes are decoded here, on the
// calling thread, and `body` stays empty; a failed decode leaves `ok` false with the decoder's
// text.
void finishBody(HttpResponse& r, std::string body, const HttpOptions& options, const std::string& name) {
    if (!options.picture) {
        r.body = std::move(body);
        r.ok = true;
        return;
    }
    auto picture = decodePicture(body, options.pictureLimits, name);
    if (!picture.ok()) {
        r.error = picture.error();
        return;
    }
    r.texture = std::move(picture.value());
    r.ok = true;
}

HttpResponse readFile(const Job& job) {
    HttpResponse r;
    std::error_code ec;
    const auto size = std::filesystem::file_size(job.file, ec);
    if (ec || !std::filesystem::is_regular_file(job.file, ec)) {
        r.error = "cannot read " + job.file.string();
        return r;
    }
    // Checked before the buffer is allocated, so the cap also bounds memory; a file of exactly
    // `maxBytes` is accepted.
    if (size > job.options.maxBytes) {
        r.error = "file larger than " + std::to_string(job.options.maxBytes) + " bytes";
        return r;
    }
    std::ifstream in(job.file, std::ios::binary);
    std::string body(size_t(size), '\0');
    if (!in.read(body.data(), std::streamsize(size))) {
        r.error = "cannot read " + job.file.string();
        return r;
    }
    finishBody(r, std::move(body), job.options, job.file.filename().string());
    return r;
}

#ifdef FLIPDRIVE_WEB
#include "platform/net/fetch_worker.h"
#else
// In loopback testing no socket may go anywhere but this machine.
curl_socket_t openLoopbackSocket(void*, curlsocktype, curl_sockaddr* a) {
    bool loopback = false;
    if (a->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (a->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    if (!loopback) return CURL_SOCKET_BAD;
    return socket(a->family, a->socktype, a->protocol);
}

// State of one web request. libcurl keeps raw pointers to it (private data, callback data, error
// buffer), so it lives behind a unique_ptr and must not change address while the easy handle
// exists.
struct Transfer {
    Transfer(const CurlLibrary& c, Job j) : curl(c), job(std::move(j)) {}
    const CurlLibrary& curl;
    Job job;
    CURL* easy = nullptr;
    curl_slist* connectTo = nullptr;
    std::string body;
    std::string statusLine;
    bool tooLarge = false;
    char errors[CURL_ERROR_SIZE] = {};

    // Does not detach from the multi handle: a transfer that was added must go through
    // multi_remove_handle first, as run() does. The easy handle is cleaned up before the list it
    // points to is freed.
    ~Transfer() {
        if (easy) curl.easy_cleanup(easy);
        if (connectTo) curl.slist_free_all(connectTo);
    }
};

// Appends a chunk unless it would take the body over the cap: with a cap of 1000 and 900 bytes
// held, a chunk of 200 makes 1100 and is refused. `tooLarge` lets finish() tell this from other
// write errors.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->job.options.maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// Called once per header line. Each response in a redirect chain has its own status line, so after
// a 302 and then a 404 the 404 line is the one kept for the error text.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.remove_suffix(1);
        t->statusLine = std::string(line.substr(0, 200));
    }
    return n;
}

// Reads asset files, and once a web request has come, runs libcurl's multi handle; it
// waits on a condition variable until then and in curl_multi_poll after.
class Worker {
  public:
    // Started in the constructor body, when the mutex and queues declared after `thread_` already
    // exist; from the initializer list run() could use them too early.
    Worker() { thread_ = std::thread([this] { run(); }); }
    // The worker is woken so that the join need not wait out a full time-out. The multi handle
    // goes last, once run() has detached and freed its transfers.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake();
        thread_.join();
        if (multi_) curl_->multi_cleanup(multi_);
    }
    /// A web job needs `curl` opened (ok()); false when no multi handle could be made.
    bool submit(Job job, const CurlLibrary* curl = nullptr) {
        {
            std::lock_guard lock(mutex_);
            if (!job.url.empty() && !multi_) {
                // Made here on the main thread, so wake() knows it without a race; used
                // only by the worker from its next turn on.
                multi_ = curl->multi_init();
                if (!multi_) return false;
                curl_ = curl;
            }
            jobs_.push_back(std::move(job));
        }
        wake();
        return true;
    }
    // Only leaves the id for the worker. A file job has no transfer, so its cancel is ignored
    // there and deliver() drops the result.
    void cancel(uint64_t id) {
        {
            std::lock_guard lock(mutex_);
            cancels_.push_back(id);
        }
        wake();
    }
    void takeFinished(std::vector<Finished>& out) {
        std::lock_guard lock(mutex_);
        for (auto& f : finished_)
            out.push_back(std::move(f));
        finished_.clear();
    }

  private:
    // The worker may be in either of its two waits, so both are signalled, after the lock is
    // released so that the woken thread can take it at once.
    void wake() {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            multi = multi_;
        }
        if (multi) curl_->multi_wakeup(multi);
        wakeup_.notify_one();
    }

    // One turn takes the queued jobs and cancels, starts and stops transfers, lets libcurl
    // advance, publishes what ended and sleeps. File reads and picture decoding happen inline, so
    // transfers wait while one runs.
    void run() {
        std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
        std::vector<Job> jobs;
        std::vector<uint64_t> cancels;
        CURLM* multi = nullptr;
        while (true) {
            {
                std::unique_lock lock(mutex_);
                // Before the first web request there is nothing to poll. submit() sets `multi_` in
                // the same locked step that queues a job, so the predicate needs no test for it.
                if (!multi_)
                    wakeup_.wait_for(lock, std::chrono::milliseconds(500), [this] {
                        return stop_ || !jobs_.empty() || !cancels_.empty();
                    });
                if (stop_) break;
                jobs.swap(jobs_);
                cancels.swap(cancels_);
                multi = multi_;
            }
            for (auto& job : jobs) {
                if (job.url.empty()) {
                    publish({job.id, readFile(job), HttpClient::Outcome::None});
                    continue;
                }
                auto t = start(std::move(job), multi);
                if (t) active[t->job.id] = std::move(t);
            }
            jobs.clear();
            // Handled after the new jobs, so a request submitted and cancelled within one turn is
            // started first and then found here. Ids of finished, failed or file requests are not
            // in the map.
            for (uint64_t id : cancels) {
                auto it = active.find(id);
                if (it == active.end()) continue;
                curl_->multi_remove_handle(multi, it->second->easy);
                active.erase(it);
            }
            cancels.clear();
            if (!multi) continue;
            int running = 0;
            curl_->multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_->multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                // Copied first, because multi_remove_handle invalidates the message.
                const CURLcode rc = msg->data.result;
                curl_->multi_remove_handle(multi, msg->easy_handle);
                if (!t) continue;
                publish(finish(*t, rc));
                active.erase(t->job.id);
            }
            // Sleeps up to 500 ms, or until a socket is ready or multi_wakeup is called. A wakeup
            // sent just before the call still counts, so a job queued meanwhile is not held up.
            curl_->multi_poll(multi, nullptr, 0, 500, nullptr);
        }
        // Detaches what is still running, since the transfers are destroyed when this function
        // returns.
        for (auto& [id, t] : active)
            curl_->multi_remove_handle(multi, t->easy);
    }

    // Builds the easy handle and adds it to the multi handle; the next multi_perform starts it. On
    // failure it publishes the error under the job's id and returns null, so the request still
    // completes.
    std::unique_ptr<Transfer> start(Job job, CURLM* multi) {
        const CurlLibrary& c = *curl_;
        auto t = std::make_unique<Transfer>(c, std::move(job));
        CURL* e = t->easy = c.easy_init();
        if (!e) {
            HttpResponse r;
            r.error = "cannot start the request";
            publish({t->job.id, std::move(r), HttpClient::Outcome::None});
            return nullptr;
        }
        const HttpOptions& o = t->job.options;
        const char* protocols = t->job.loopbackOnly ? "http,https" : "https";
        c.easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
        c.easy_setopt(e, CURLOPT_PRIVATE, t.get());
        c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
        // Redirects get the same protocol list, so an https link cannot lead to plain http outside
        // loopback testing.
        c.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        c.easy_setopt(e, CURLOPT_MAXREDIRS, long(o.maxRedirects));
        c.easy_setopt(e, CURLOPT_TIMEOUT_MS, long(o.timeoutSeconds * 1000));
        // Connecting gets at most 5 seconds of the total: the default 10 gives 10000 ms overall
        // and 5000 ms to connect, a time-out of 2 gives 2000 ms for both.
        c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(o.timeoutSeconds, 5.0) * 1000));
        // Ends the request early when the server announces a size over the cap; onBody covers
        // bodies of unannounced size.
        c.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxBytes));
        c.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        c.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        c.easy_setopt(e, CURLOPT_USERAGENT, "Flipdrive/" FLIPDRIVE_VERSION);
        c.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errors);
        c.easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        c.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        c.easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        c.easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        if (t->job.loopbackOnly) {
            // Every host, redirects included, is reached at 127.0.0.1 without a name lookup,
            // and the socket callback refuses any other address.
            t->connectTo = c.slist_append(nullptr, "::127.0.0.1:");
            // The entry's empty host and port match every request, and its empty target port keeps
            // the one from the URL. The list must outlive the handle, so Transfer frees it.
            c.easy_setopt(e, CURLOPT_CONNECT_TO, t->connectTo);
            c.easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, openLoopbackSocket);
        }
        if (c.multi_add_handle(multi, e) != CURLM_OK) {
            HttpResponse r;
            r.error = "cannot start the request";
            publish({t->job.id, std::move(r), HttpClient::Outcome::None});
            return nullptr;
        }
        return t;
    }

    // Turns an ended transfer into a result. Checks run from transport error to HTTP status to
    // body, so `body` or `texture` is filled only for a complete answer below 400.
    Finished finish(Transfer& t, CURLcode rc) {
        Finished f;
        f.id = t.job.id;
        HttpResponse& r = f.response;
        curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        char* type = nullptr;
        if (curl_->easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = type;
        const bool answered = r.status > 0;
        // A time-out counts as unreachable only when no status had arrived. Other errors, such as
        // a body over the cap, give Reached, so they do not make checkReachability() report the
        // network as down.
        if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT ||
            rc == CURLE_COULDNT_RESOLVE_PROXY || (rc == CURLE_OPERATION_TIMEDOUT && !answered))
            f.outcome = HttpClient::Outcome::Unreachable;
        else
            f.outcome = HttpClient::Outcome::Reached;
        if (rc != CURLE_OK) {
            if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
                r.error = "response larger than " + std::to_string(t.job.options.maxBytes) + " bytes";
            else
                r.error = t.errors[0] ? std::string(t.errors) : std::string(curl_->easy_strerror(rc));
            return f;
        }
        if (r.status >= 400) {
            r.error = t.statusLine.empty() ? "HTTP error " + std::to_string(r.status) : t.statusLine;
            return f;
        }
        finishBody(r, std::move(t.body), t.job.options, t.job.url);
        return f;
    }

    void publish(Finished f) {
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(f));
    }

    const CurlLibrary* curl_ = nullptr;  // set with multi_, before the worker reads either
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wakeup_;
    bool stop_ = false;
    std::vector<Job> jobs_;
    std::vector<uint64_t> cancels_;
    std::vector<Finished> finished_;
};
#endif  // the curl worker

}  // namespace

namespace detail {

// Main-thread state shared by the client and its requests. Requests point here weakly, so one that
// outlives the client can still be cancelled or destroyed.
struct ClientCore {
    bool networkEnabled = false;
    bool loopbackTesting = false;
    uint64_t nextId = 1;
    std::unordered_map<uint64_t, std::weak_ptr<RequestState>> pending;
    std::vector<Finished> local;  // refused or offline requests, handed over like the rest
    HttpClient::Outcome lastOutcome = HttpClient::Outcome::None;
    std::optional<NetworkReachability> forced;
    std::unique_ptr<Worker> worker;
#ifndef FLIPDRIVE_WEB
    std::string curlSoname = CurlLibrary::kSoname;  // another only in tests
    bool curlErrorLogged = false;
#endif

    Worker& work() {
        if (!worker) worker = std::make_unique<Worker>();
        return *worker;
    }
};

struct RequestState {
    uint64_t id = 0;
    bool done = false;
    HttpResponse response;
    std::function<void(const HttpResponse&)> onDone;
    Clock::time_point started;
    std::weak_ptr<ClientCore> core;
};

}  // namespace detail

// ---- HttpRequest ------------------------------------------------------------------------

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    // Without this test a self-move would cancel the request.
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

bool HttpRequest::done() const {
    return state_ && state_->done;
}

const HttpResponse& HttpRequest::response() const {
    static const HttpResponse none{false, 0, "no request", {}, {}, {}, 0};
    return state_ ? state_->response : none;
}

// Marks the request done, so a wait on `done` ends, with the error "cancelled". Dropping `onDone`
// keeps the callback from running; removing the id covers a result the worker has already
// finished.
void HttpRequest::cancel() {
    if (!state_ || state_->done) return;
    state_->done = true;
    state_->response = {};
    state_->response.error = "cancelled";
    state_->onDone = nullptr;
    if (auto core = state_->core.lock()) {
        core->pending.erase(state_->id);
        if (core->worker) core->worker->cancel(state_->id);
    }
}

void HttpRequest::await_suspend(coro::coroutine_handle<SequencePromise> h) {
    h.promise().waitKind = WaitKind::Until;
    // Captures the shared state, not `this`, so the condition stays valid if the HttpRequest is
    // moved. An empty request does not get here, as await_ready() returns true for it.
    h.promise().until = [s = state_] { return s->done; };
}

// ---- HttpClient -------------------------------------------------------------------------

HttpClient::HttpClient(bool networkEnabled) : core_(std::make_shared<detail::ClientCore>()) {
    core_->networkEnabled = networkEnabled;
}

HttpClient::~HttpClient() {
    core_->worker.reset();  // joins the worker
}

HttpClient* HttpClient::of(Engine& engine) {
    return engine.system<HttpClient>();
}

HttpClient* HttpClient::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

bool HttpClient::networkEnabled() const {
    return core_->networkEnabled;
}
// Affects requests made from now on; transfers already running carry on.
void HttpClient::setNetworkEnabled(bool on) {
    core_->networkEnabled = on;
}
void HttpClient::setLoopbackTesting(bool on) {
    core_->loopbackTesting = on;
}
bool HttpClient::loopbackTesting() const {
    return core_->loopbackTesting;
}
#ifndef FLIPDRIVE_WEB
void HttpClient::useNetworkLibrary(std::string soname) {
    core_->curlSoname = std::move(soname);
    core_->curlErrorLogged = false;
}
#endif
HttpClient::Outcome HttpClient::lastOutcome() const {
    return core_->lastOutcome;
}
void HttpClient::forceReachability(std::optional<NetworkReachability> value) {
    core_->forced = value;
}
std::optional<NetworkReachability> HttpClient::forcedReachability() const {
    return core_->forced;
}
size_t HttpClient::inFlight() const {
    return core_->pending.size();
}

HttpRequest HttpClient::get(const std::string& url, HttpOptions options,
                            std::function<void(const HttpResponse&)> onDone) {
    auto state = std::make_shared<detail::RequestState>();
    state->id = core_->nextId++;
    state->onDone = std::move(onDone);
    state->started = Clock::now();
    state->core = core_;
    core_->pending[state->id] = state;

    // Failures go through `local` rather than straight to `onDone`, so the callback does not run
    // before the caller has its HttpRequest. The state's id is used because `job` may have been
    // moved away.
    auto fail = [&](std::string why) {
        Finished f;
        f.id = state->id;
        f.response.error = std::move(why);
        core_->local.push_back(std::move(f));
    };
    const UrlCheck check = checkFetchUrl(url, core_->loopbackTesting);
    Job job;
    job.id = state->id;
    job.options = options;
    switch (check.kind) {
        case UrlKind::Refused:
            fail("refused: " + check.error);
            break;
        case UrlKind::AssetFile: {
            auto file = Resources::resolve(check.path);
            if (!file) {
                fail("refused: not a file under the assets folder");
                break;
            }
            job.file = *file;
            // Needs neither the network setting nor libcurl.
            core_->work().submit(std::move(job));
            break;
        }
        case UrlKind::Https:
        case UrlKind::LoopbackHttp:
            if (!core_->networkEnabled) {
                fail("network is off");
                break;
            }
            job.url = url;
            job.loopbackOnly = core_->loopbackTesting;
#ifndef FLIPDRIVE_WEB
            {
                const CurlLibrary& curl = CurlLibrary::open(core_->curlSoname.c_str());
                if (!curl.ok()) {
                    // The log gets the error once per library name set; each request still carries
                    // it in its own result.
                    if (!core_->curlErrorLogged) log::error("http: {}", curl.error());
                    core_->curlErrorLogged = true;
                    fail("no network library: " + curl.error());
                    break;
                }
                log::debug("http: GET {}", url);
                if (!core_->work().submit(std::move(job), &curl)) fail("cannot start the request");
            }
#else
            log::debug("http: GET {}", url);
            core_->work().submit(std::move(job));
#endif
            break;
    }
    return HttpRequest(std::move(state));
}

HttpRequest HttpClient::getPicture(const std::string& url, PictureLimits limits, double timeoutSeconds) {
    HttpOptions o;
    o.picture = true;
    o.pictureLimits = limits;
    o.maxBytes = limits.maxBytes;
    // The default of -1, like any negative value, selects pictureTimeout(); 3 stays 3 seconds.
    o.timeoutSeconds = timeoutSeconds < 0 ? pictureTimeout_ : timeoutSeconds;
    return get(url, o);
}

void HttpClient::beginFrame(Engine&) {
    deliver();
}

void HttpClient::deliver() {
    std::vector<Finished> finished;
    // Emptied before any handler runs, so a request that fails inside a handler waits for the next
    // call.
    finished.swap(core_->local);
    if (core_->worker) core_->worker->takeFinished(finished);
    const auto now = Clock::now();
    for (auto& f : finished) {
        auto it = core_->pending.find(f.id);
        if (it == core_->pending.end()) continue;  // cancelled
        auto state = it->second.lock();
        core_->pending.erase(it);
        if (f.outcome != Outcome::None) core_->lastOutcome = f.outcome;
        if (!state) continue;
        state->response = std::move(f.response);
        state->response.seconds = std::chrono::duration<double>(now - state->started).count();
        // Set before the handler runs, so a handler that cancels its own request does not change
        // the result.
        state->done = true;
        if (state->onDone) {
            auto handler = std::move(state->onDone);
            state->onDone = nullptr;
            handler(state->response);
        }
    }
}

// A headless run starts with the network off unless --network is given, other runs start with it
// on, and --no-network wins in both cases.
FD_FACILITY("net", 12, [](Engine& e, const Options& options) {
    const bool on = (!e.config().headless || options.has("--network")) && !options.has("--no-network");
    e.addSystem(std::make_unique<HttpClient>(on));
    return true;
})

}  // namespace eng
