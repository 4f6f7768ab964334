// Network costs on the main thread. Budget: no frame spends more than 1 ms on the network,
// whatever the server does (drips bytes, answers late, sends big pictures, 404s, garbage).
// And the time from asking for a picture to the picture on screen, against loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "ads/image_server.h"
#include "platform/app/facility.h"
#include "platform/core/log.h"
#include "platform/data/scene_manager.h"
#include "platform/data/resources.h"
#include "platform/net/http_client.h"
#include "support/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The two pictures are encoded once here and shared with the handlers through `shared_ptr` copies,
// so the bytes outlive this function and no request pays for encoding. The drip handler keeps a
// reference to the server, so it must not run after the server is gone.
void addBenchRoutes(test::LoopbackServer& server) {
    test::addPictureRoutes(server);
    auto big = std::make_shared<std::string>(test::pngBytes(2048, 2048));
    auto mid = std::make_shared<std::string>(test::pngBytes(640, 360));
    server.routes().Get("/big2048.png", [big](const httplib::Request&, httplib::Response& res) {
        res.set_content(*big, "image/png");
    });
    server.routes().Get("/news.png", [mid](const httplib::Request&, httplib::Response& res) {
        res.set_content(*mid, "image/png");
    });
    // A byte every 5 ms for half a second.
    server.routes().Get("/drip.png", [&server](const httplib::Request&, httplib::Response& res) {
        // httplib calls the provider again and again, with `offset` as the bytes sent so far. 100
        // bytes at 5 ms each take 0.5 s, longer than the 0.4 s picture timeout of the main-thread
        // benchmark. The `stopping()` test ends the response early, so shutting down need not wait
        // for the rest.
        res.set_chunked_content_provider("image/png", [&server](size_t offset, httplib::DataSink& sink) {
            if (offset >= 100 || server.stopping()) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return sink.write("x", 1);
        });
    });
}

void BM_MainThreadCostWhileDownloading(benchmark::State& state) {
    eng::log::setLevel(eng::log::Level::Error);
    auto engine = eng::makeEngine({"--headless"});
    test::LoopbackServer server;
    addBenchRoutes(server);
    server.start();
    auto& http = test::loopbackClient(*engine);
    http.setPictureTimeout(0.4);
    const char* paths[] = {"/big2048.png", "/drip.png", "/slow.png", "/missing.png", "/garbage.png", "/news.png", "/huge.png", "/moved.png"};
    std::vector<eng::HttpRequest> slots(8);
    int next = 0, over = 0, frames = 0;
    double worst = 0, total = 0;
    for (auto _ : state) {
        // Finished slots are refilled before the clock is read, so the cost of `getPicture` stays
        // out of `ms`. `next` runs over all slots: the first pass asks for paths 0 to 7, and the
        // ninth request takes path 0 again in whichever slot frees up first.
        for (auto& r : slots)
            if (!r.valid() || r.done()) r = http.getPicture(server.url(paths[next++ % 8]));
        const auto t = Clock::now();
        engine->step(1.0 / 60.0);
        const double ms = msSince(t);
        worst = std::max(worst, ms);
        total += ms;
        // The comparison adds 0 or 1, so a frame of exactly 1.0 ms is still within the budget.
        over += ms > 1.0;
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));  // the rest of a frame
    }
    state.counters["mean_ms"] = total / std::max(frames, 1);
    state.counters["max_ms"] = worst;
    state.counters["frames_over_1ms"] = over;
    // Counts requests started, so some may still be under way when the loop ends.
    state.counters["requests"] = next;
}
// The sleeps alone make 600 × 4 ms = 2.4 s, six times the picture timeout. The reported time
// includes them, so the cost of a step has to be read from the counters.
BENCHMARK(BM_MainThreadCostWhileDownloading)->Iterations(600)->Unit(benchmark::kMillisecond);

// An image server in a scene asks for a picture; timed until it is on the element.
void BM_FetchToPictureOnScreen(benchmark::State& state) {
    eng::log::setLevel(eng::log::Level::Error);
    auto engine = eng::makeEngine({"--headless"});
    test::LoopbackServer server;
    addBenchRoutes(server);
    server.start();
    test::loopbackClient(*engine);
    auto* scenes = eng::SceneManager::of(*engine);
    auto doc = eng::Resources::parse(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "News", "components": [{"type": "RectTransform"}, {"type": "RawImage"},
        {"type": "ImageServer"}]}]}]})", "bench");
    scenes->addScene("Bench", doc.value());
    scenes->loadScene("Bench");
    // Stepped outside the loop, so the scene's first frame is not charged to the first picture.
    engine->step(1.0 / 60.0);
    auto* image = engine->findFirst<game::ImageServer>();
    const std::string path = state.range(0) == 0 ? "/news.png" : "/big2048.png";
    int n = 0;
    for (auto _ : state) {
        const int shown = image->picturesShown();
        // The changing query makes each address new while the route stays the same:
        // `/news.png?n=0`, then `?n=1`. A cache keyed by address cannot answer in place of the
        // server.
        image->url = server.url(path + "?n=" + std::to_string(n++));
        const auto t = Clock::now();
        image->DownloadImage();
        // A new picture shows as a change from the count read before the download began. The
        // result can be noticed about 0.2 ms plus one step late, and a wait that reaches 5 s is
        // given up and recorded at that length.
        while (image->picturesShown() == shown && msSince(t) < 5000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            engine->step(1.0 / 60.0);
        }
        // `SetIterationTime` takes seconds, and it counts because the benchmark is registered with
        // `UseManualTime`.
        state.SetIterationTime(msSince(t) / 1000.0);
    }
    state.SetLabel(state.range(0) == 0 ? "640x360 PNG" : "2048x2048 PNG");
}
BENCHMARK(BM_FetchToPictureOnScreen)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
