#pragma once
// The headless engine as the game builds it, for tests: every facility installed with
// --headless, a temporary data folder, a manual clock (step exact frame lengths) and
// captured log lines. Load scenes from JSON text or from assets/.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/options.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/scene_loader.h"
#include "platform/data/scene_manager.h"

namespace test {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// Rebuilds the engine with extra command-line options ("--touch", "--dev").
    void restart(std::vector<std::string> extraOptions = {});
    /// Loads a scene document given as JSON text as the active scene.
    eng::LoadReport loadSceneText(const std::string& json, const std::string& name = "TestScene");
    /// Loads a scene of assets/scenes by name.
    void loadAssetScene(const std::string& name);
    /// Steps frames of `dt` seconds of real time.
    void stepFrames(int frames, double dt = 1.0 / 60.0);
    /// Steps whole seconds of real time in frames of `dt`.
    void stepSeconds(double seconds, double dt = 1.0 / 60.0);

    eng::Engine& engine() { return *engine_; }
    eng::SceneManager& scenes() { return *eng::SceneManager::of(*engine_); }
    eng::GameObject* find(const std::string& path) { return engine_->find(path); }
    /// The child `name` of the active object at `parentPath`, active or not (find sees
    /// active objects only); null when there is none or it is being destroyed.
    eng::GameObject* findChild(const std::string& parentPath, const std::string& name);
    const std::filesystem::path& dataDir() const { return dataDir_; }
    eng::log::LogCapture& logs() { return *capture_; }

    std::unique_ptr<eng::log::LogCapture> capture_;
    std::unique_ptr<eng::Engine> engine_;
    std::filesystem::path dataDir_;
};

/// Parses JSON text or fails the test.
eng::Json json(const std::string& text);

}  // namespace test
