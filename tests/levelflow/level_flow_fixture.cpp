/*
 * Gives level-flow tests a temporary assets folder and three registered scenes, so loads run
 * without the shipped levels. SetUp points the shared resource root at the folder; a test then
 * adds templates, requests a load, steps frames and asks which level appeared. The name "Level
 * (n)" ties this together, as both the template's file name and the prefix searched for among the
 * root objects. TearDown puts the former root back for later tests.
 */
#include "level_flow_fixture.h"

#include <fstream>

#include "platform/data/resources.h"

namespace test {

namespace {
const char* kLoader = R"({"name": "Loading", "components": [{"type": "LoadingManager",
    "LoadingScreen": "#Loading/Screen", "Level": ["MainMenu", "World1", "World2"]}],
    "children": [{"name": "Screen", "active": false}]})";
}

// Both arguments are pasted in after an existing field, so a non-empty one must begin with a
// comma, as in `, "LastLevel": 3`.
std::string hostScene(const std::string& gm, const std::string& ll) {
    return std::string(R"({"objects": [)") + kLoader +
           R"(, {"name": "Managers", "components": [
             {"type": "GameManager", "loadingManager": "#Loading", "LastLevel": 47)" +
           gm + R"(},
             {"type": "LevelLoader", "LevelNumber": 0, "gameManager": "#Managers")" + ll +
           R"(}]}]})";
}

void LevelFlowFixture::SetUp() {
    EngineFixture::SetUp();
    savedRoot_ = eng::Resources::root();
    assets_ = dataDir() / "assets";
    std::filesystem::create_directories(assets_ / "Resources" / "Levels");
    std::filesystem::create_directories(assets_ / "scenes");
    eng::Resources::setRoot(assets_);
    scenes().addScene("MainMenu", json(std::string(R"({"objects": [)") + kLoader + "]}"));
    scenes().addScene("World1", json(hostScene()));
    scenes().addScene("World2", json(hostScene()));
    scenes().setBuildList({"MainMenu", "World1", "World2"});
}

void LevelFlowFixture::TearDown() {
    eng::Resources::setRoot(savedRoot_);
    EngineFixture::TearDown();
}

void LevelFlowFixture::writeAsset(const std::string& relative, const std::string& text) {
    const auto path = assets_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    // Without this, a template loaded earlier could be served from the cache after its file was
    // rewritten.
    eng::Resources::clearCache();
}

void LevelFlowFixture::addLevels(const std::vector<int>& indices) {
    for (int n : indices) {
        const std::string name = "Level (" + std::to_string(n) + ")";
        writeAsset("Resources/Levels/" + name + ".json",
                   R"({"name": ")" + name + R"(", "children": [{"name": "Start", "position": [0, 1, 5]}]})");
    }
}

void LevelFlowFixture::settle(int limit) {
    // Async loads read their scene one frame after the request; two frames are enough,
    // the rest lets the new scene start.
    for (int i = 0; i < limit; ++i)
        stepFrames(1);
}

// Objects already being destroyed are passed over, so a level on its way out is not reported.
std::string LevelFlowFixture::levelCreated() {
    for (auto* root : engine().rootObjects())
        if (root->name().rfind("Level (", 0) == 0 && !root->isBeingDestroyed()) return root->name();
    return "";
}

}  // namespace test
