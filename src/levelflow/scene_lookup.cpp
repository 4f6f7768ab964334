/*
 * Finds scene objects whether or not they are active, and ties a loading picture to the fate of
 * its load.
 */
#include "levelflow/scene_lookup.h"

#include "platform/data/scene_manager.h"

namespace game {

namespace {
eng::GameObject* search(eng::GameObject& g, std::string_view name) {
    // Skips the whole subtree, so the search moves on to a later object of the same name.
    if (g.isBeingDestroyed()) return nullptr;
    if (g.name() == name) return &g;
    for (eng::Transform* c : g.transform().children())
        if (eng::GameObject* found = search(c->gameObject(), name)) return found;
    return nullptr;
}

// Takes both arguments by value because the sequence outlives the call that starts it. After a
// successful load the picture is left up.
eng::Sequence hideIfFailed(eng::Ref<eng::GameObject> picture,
                           std::shared_ptr<eng::SceneLoad> load) {
    while (!load->isDone())
        co_await eng::nextFrame();
    if (load->failed())
        if (eng::GameObject* p = picture.get()) p->setActive(false);
}
}  // namespace

eng::GameObject* findObjectAnyState(const eng::Engine& engine, std::string_view name) {
    for (eng::GameObject* root : engine.rootObjects())
        if (eng::GameObject* found = search(*root, name)) return found;
    return nullptr;
}

void showWhileLoading(eng::Component& owner, eng::Ref<eng::GameObject> picture,
                      std::shared_ptr<eng::SceneLoad> load) {
    // With no load to watch, nothing would ever hide the picture, so it is not shown.
    if (!load) return;
    if (eng::GameObject* p = picture.get()) p->setActive(true);
    owner.startSequence(hideIfFailed(std::move(picture), std::move(load)));
}

}  // namespace game
