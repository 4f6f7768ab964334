#pragma once
// The web build's transport (included by http_client.cpp in place of the curl worker): the
// browser's fetch through emscripten. Same contract as the desktop worker: jobs in, finished
// results out, taken by the main thread between frames. The browser follows redirects and
// checks certificates itself; the time-out, the size cap and the scheme checks are ours.
#include <emscripten/fetch.h>

#include <memory>
#include <unordered_map>
#include <vector>

class Worker {
  public:
    ~Worker() {
        for (auto& [id, f] : active_)
            emscripten_fetch_close(f);
    }
    void submit(Job job) {
        if (job.url.empty()) {
            finished_.push_back({job.id, readFile(job), HttpClient::Outcome::None});
            return;
        }
        auto* ctx = new Context{this, std::move(job)};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = (unsigned long)(ctx->job.options.timeoutSeconds * 1000);
        attr.userData = ctx;
        attr.onsuccess = [](emscripten_fetch_t* f) { static_cast<Context*>(f->userData)->end(f, true); };
        attr.onerror = [](emscripten_fetch_t* f) { static_cast<Context*>(f->userData)->end(f, false); };
        attr.onprogress = [](emscripten_fetch_t* f) {
            // A body over the cap ends the request as soon as the browser says so.
            auto* c = static_cast<Context*>(f->userData);
            if (f->totalBytes > c->job.options.maxBytes || f->dataOffset > c->job.options.maxBytes) {
                c->tooLarge = true;
                emscripten_fetch_close(f);  // onerror follows
            }
        };
        const uint64_t id = ctx->job.id;
        if (emscripten_fetch_t* f = emscripten_fetch(&attr, ctx->job.url.c_str())) active_[id] = f;
    }
    void cancel(uint64_t id) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        auto* ctx = static_cast<Context*>(it->second->userData);
        ctx->cancelled = true;
        emscripten_fetch_close(it->second);
    }
    void takeFinished(std::vector<Finished>& out) {
        for (auto& f : finished_)
            out.push_back(std::move(f));
        finished_.clear();
    }

  private:
    struct Context {
        Worker* worker;
        Job job;
        bool tooLarge = false;
        bool cancelled = false;

        void end(emscripten_fetch_t* f, bool success) {
            std::unique_ptr<Context> self(this);
            worker->active_.erase(job.id);
            if (cancelled) return;
            Finished out;
            out.id = job.id;
            HttpResponse& r = out.response;
            r.status = f->status;
            out.outcome = f->status > 0 ? HttpClient::Outcome::Reached : HttpClient::Outcome::Unreachable;
            if (tooLarge || uint64_t(f->numBytes) > job.options.maxBytes) {
                r.error = "response larger than " + std::to_string(job.options.maxBytes) + " bytes";
            } else if (!success || f->status >= 400) {
                r.error = f->status > 0 ? "HTTP error " + std::to_string(f->status)
                                        : std::string("the request failed");
            } else {
                finishBody(r, std::string(f->data, size_t(f->numBytes)), job.options, job.url);
            }
            if (!tooLarge) emscripten_fetch_close(f);
            worker->finished_.push_back(std::move(out));
        }
    };

    std::unordered_map<uint64_t, emscripten_fetch_t*> active_;
    std::vector<Finished> finished_;
};
