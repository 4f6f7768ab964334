/*
 * Gives each test a fresh engine over a private temporary folder and removes both afterwards.
 * SetUp starts the log capture and points the paths at the new folder before restart() builds the
 * engine, and TearDown undoes this in reverse, destroying the engine before its files. Time moves
 * only when a test steps the engine, so every loading and stepping helper needs a running one.
 */
#include "support/engine_fixture.h"

#include <unistd.h>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/random.h"
#include "platform/data/resources.h"

namespace test {

eng::Json json(const std::string& text) {
    auto r = eng::Resources::parse(text, "test");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : eng::Json();
}

void EngineFixture::SetUp() {
    capture_ = std::make_unique<eng::log::LogCapture>(true);
    // A writable array, because mkdtemp replaces the X's in place with a unique suffix.
    char tmpl[] = "/tmp/flipdrive-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    ASSERT_NE(dir, nullptr);
    dataDir_ = dir;
    eng::Paths::setDataDir(dataDir_);
    eng::Paths::setConfigDir(dataDir_ / "config");
    restart();
}

void EngineFixture::restart(std::vector<std::string> extra) {
    // The old engine is destroyed before the new one is built, so the two never overlap. The data
    // folder is left alone, so saved files survive a restart, and the fixed seed repeats the same
    // random sequence.
    engine_.reset();
    eng::Random::seed(1);
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    engine_ = eng::makeEngine(args);
    ASSERT_TRUE(engine_) << "the engine did not start with these options";
}

void EngineFixture::TearDown() {
    engine_.reset();
    eng::Paths::setDataDir({});
    eng::Paths::setConfigDir({});
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
    capture_.reset();
}

eng::GameObject* EngineFixture::findChild(const std::string& parentPath, const std::string& name) {
    eng::GameObject* parent = find(parentPath);
    if (!parent) return nullptr;
    for (auto* c : parent->transform().children())
        if (c->gameObject().name() == name && !c->gameObject().isBeingDestroyed())
            return &c->gameObject();
    return nullptr;
}

eng::LoadReport EngineFixture::loadSceneText(const std::string& text, const std::string& name) {
    scenes().addScene(name, json(text));
    scenes().loadScene(name);
    eng::LoadReport r;
    r.errors = scenes().lastLoadErrors();
    return r;
}

void EngineFixture::loadAssetScene(const std::string& name) {
    scenes().loadScene(name);
    EXPECT_EQ(scenes().lastLoadErrors(), 0) << "scene " << name;
}

void EngineFixture::stepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        engine_->step(dt);
}

void EngineFixture::stepSeconds(double seconds, double dt) {
    // Rounds to the nearest frame count, so a quotient such as 49.999 still gives 50 frames.
    const int n = int(seconds / dt + 0.5);
    stepFrames(n, dt);
}

}  // namespace test
