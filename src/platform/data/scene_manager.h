#pragma once
// Scenes: an ordered list of scene names (their build indices, from
// assets/scenes/build.json), loading by name or index at once or asynchronously, and the
// active scene's name and index. Loading destroys the previous scene's objects except
// those kept across loads (Engine::keepAcrossLoads).
//
// "At once" replaces the scene at the end of the current frame (so the caller's frame
// finishes on live objects), or immediately when called outside a frame. An asynchronous
// load reads the scene on the next frame and replaces the scene at the end of that frame;
// its handle reports progress and completion. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/result.h"
#include "platform/data/scene_loader.h"

namespace eng {

class SceneLoad {
  public:
    bool isDone() const { return done_; }
    /// 0 when requested, 0.9 once read, 1 when the scene has replaced the old one.
    float progress() const { return progress_; }
    const std::string& sceneName() const { return name_; }
    bool failed() const { return failed_; }

  private:
    friend class SceneManager;
    std::string name_;
    bool done_ = false;
    bool failed_ = false;
    float progress_ = 0;
    uint64_t readyFrame_ = 0;
    bool async_ = false;
};

class SceneManager final : public EngineSystem {
  public:
    static SceneManager* of(Engine& e) { return e.system<SceneManager>(); }
    /// The one of the current engine (null without one).
    static SceneManager* current();

    /// Reads assets/scenes/build.json (a list of names); missing → an empty list.
    void loadBuildList();
    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int buildIndexOf(std::string_view name) const;

    /// Registers a scene document under a name (tests, generated scenes); it wins over a file.
    void addScene(const std::string& name, Json document);

    std::shared_ptr<SceneLoad> loadScene(const std::string& name);
    std::shared_ptr<SceneLoad> loadScene(int buildIndex);
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);

    const std::string& activeSceneName() const { return active_; }
    /// Build index of the active scene, −1 when it is not in the list.
    int activeSceneIndex() const { return buildIndexOf(active_); }
    /// Errors of the last completed load.
    int lastLoadErrors() const { return lastErrors_; }
    bool sceneExists(const std::string& name) const;
    /// Rewrites a scene document read from a file before it is built (registered
    /// documents are used as they are); return the document itself to keep it. Null: none.
    using DocumentFilter = std::function<std::shared_ptr<const Json>(
        const std::string& name, std::shared_ptr<const Json> document)>;
    void setDocumentFilter(DocumentFilter filter) { filter_ = std::move(filter); }

    void endFrame(Engine& e) override;
    int order() const override { return 1000; }

    explicit SceneManager(Engine& e) : engine_(e) {}

  private:
    bool inFrame() const;
    void complete(SceneLoad& load);
    Result<std::shared_ptr<const Json>> document(const std::string& name) const;

    Engine& engine_;
    std::vector<std::string> buildList_;
    std::vector<std::pair<std::string, std::shared_ptr<const Json>>> registered_;
    std::vector<std::shared_ptr<SceneLoad>> pending_;
    std::string active_;
    DocumentFilter filter_;
    int lastErrors_ = 0;
};

}  // namespace eng
