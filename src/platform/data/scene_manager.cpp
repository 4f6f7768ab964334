/*
 * Queues scene requests and swaps the running scene for the newest one that is due. A load call
 * stamps a shared handle with the frame from which it may run; endFrame() picks one handle, and
 * complete() finds its document, unloads the old scene and builds the new one. Names resolve to
 * documents registered in memory first, then to JSON files under scenes/, and build indices are
 * turned into names before queueing. The caller learns of progress, completion or failure through
 * the handle.
 */
#include "platform/data/scene_manager.h"

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace eng {

SceneManager* SceneManager::current() {
    Engine* e = Engine::current();
    return e ? e->system<SceneManager>() : nullptr;
}

void SceneManager::loadBuildList() {
    buildList_.clear();
    auto doc = Resources::json("scenes/build.json");
    if (!doc) return;
    const Json& j = *doc.value();
    if (!j.is_array()) {
        log::error("scenes/build.json: expected a list of scene names");
        return;
    }
    // Entries that are not strings are dropped, so later names move down: ["A", 5, "B"] gives "B"
    // build index 1, not 2.
    for (auto& n : j)
        if (n.is_string())
            buildList_.push_back(n.get<std::string>());
        else
            log::error("scenes/build.json: a scene name must be a string, found {}", n.dump());
}

int SceneManager::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

// Replacing a document swaps the shared pointer instead of editing the JSON, so a load still
// building from the old document keeps it intact.
void SceneManager::addScene(const std::string& name, Json document) {
    for (auto& [n, d] : registered_)
        if (n == name) {
            d = std::make_shared<const Json>(std::move(document));
            return;
        }
    registered_.emplace_back(name, std::make_shared<const Json>(std::move(document)));
}

bool SceneManager::sceneExists(const std::string& name) const {
    for (auto& [n, d] : registered_)
        if (n == name) return true;
    if (!Resources::isSafeRelative(name)) return false;
    auto p = Resources::resolve("scenes/" + name + ".json");
    std::error_code ec;
    return p && std::filesystem::is_regular_file(*p, ec);
}

Result<std::shared_ptr<const Json>> SceneManager::document(const std::string& name) const {
    // Registered documents are matched before the slash check and the filter, so neither applies
    // to them.
    for (auto& [n, d] : registered_)
        if (n == name) return d;
    if (name.find('/') != std::string::npos)
        return Result<std::shared_ptr<const Json>>::failure("scene \"" + name +
                                                            "\": not a scene name");
    auto doc = Resources::json("scenes/" + name + ".json");
    if (!doc || !filter_) return doc;
    return filter_(name, doc.value());
}

bool SceneManager::inFrame() const {
    return engine_.inFrame();
}

std::shared_ptr<SceneLoad> SceneManager::loadScene(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name_ = name;
    // Stamped with the current frame, so the endFrame() that closes this frame already finds the
    // request due.
    load->readyFrame_ = engine_.time().frameCount;
    pending_.push_back(load);
    // Outside a frame (start-up, tests) there is nothing to protect: load now.
    if (!inFrame()) endFrame(engine_);
    return load;
}

std::shared_ptr<SceneLoad> SceneManager::loadScene(int index) {
    if (index < 0 || index >= int(buildList_.size())) {
        log::error("scene build index {} is not in the scene list ({} scenes)", index,
                   buildList_.size());
        // A bad index gives a handle that is already done and failed and never enters the queue,
        // so callers can poll it like a normal one.
        auto load = std::make_shared<SceneLoad>();
        load->failed_ = true;
        load->done_ = true;
        return load;
    }
    return loadScene(buildList_[size_t(index)]);
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name_ = name;
    load->async_ = true;
    // Requested in frame 10, the load is stamped 11: the end of frame 10 keeps it waiting and the
    // end of frame 11 performs it.
    load->readyFrame_ = engine_.time().frameCount + 1;
    pending_.push_back(load);
    return load;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(int index) {
    if (index < 0 || index >= int(buildList_.size())) {
        log::error("scene build index {} is not in the scene list ({} scenes)", index,
                   buildList_.size());
        auto load = std::make_shared<SceneLoad>();
        load->failed_ = true;
        load->done_ = true;
        return load;
    }
    return loadSceneAsync(buildList_[size_t(index)]);
}

void SceneManager::endFrame(Engine& e) {
    // Loads whose frame has come, oldest first; a later request of the same frame wins,
    // as the last scene asked for is the one the player sees.
    std::shared_ptr<SceneLoad> chosen;
    std::vector<std::shared_ptr<SceneLoad>> keep;
    for (auto& l : pending_) {
        if (l->readyFrame_ <= e.time().frameCount) {
            // A request overtaken by a newer one is marked finished without being loaded, so code
            // waiting on its handle does not wait forever.
            if (chosen) {
                chosen->done_ = true;
                chosen->progress_ = 1;
            }
            chosen = l;
        } else {
            l->progress_ = 0.9f * 0.5f;
            keep.push_back(l);
        }
    }
    // The queue is settled before complete() runs, so a scene requested by objects while they are
    // being created is added to it and not overwritten.
    pending_ = std::move(keep);
    if (chosen) complete(*chosen);
}

void SceneManager::complete(SceneLoad& load) {
    // The document is fetched before anything is unloaded: if that fails, the old scene and its
    // name stay in place.
    auto doc = document(load.name_);
    if (!doc) {
        log::error("cannot load scene \"{}\": {}", load.name_, doc.error());
        load.failed_ = true;
        load.done_ = true;
        lastErrors_ = 1;
        return;
    }
    load.progress_ = 0.9f;
    engine_.unloadScene();
    // Set before the objects are built, so code that runs during their creation already sees the
    // new scene's name and index.
    active_ = load.name_;
    auto keep = doc.value();
    LoadReport r = SceneLoader::loadScene(engine_, *keep, "scenes/" + load.name_ + ".json");
    lastErrors_ = r.errors;
    load.progress_ = 1;
    load.done_ = true;
}

}  // namespace eng

#include "platform/core/facility.h"

// The scene list is part of every engine the game builds.
FD_FACILITY("scenes", 0, [](eng::Engine& e, const eng::Options&) {
    auto& sm = e.addSystem(std::make_unique<eng::SceneManager>(e));
    sm.loadBuildList();
    return true;
})
