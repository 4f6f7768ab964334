/*
 * Keeps the active state of scene nodes in step with the tree. A node is active in the hierarchy
 * when its own flag and its parent's state are both true; setActive and onParentChanged recompute
 * this, and refreshActive carries a change on to components and children. While building_ is set,
 * refreshFlagsOnly updates the flags without activating or deactivating components.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {
    SceneShape::changed();
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The Transform bypasses attach, so its owner is set here and componentStamp_ stays 0.
    t->object_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    SceneShape::changed();
    // Components go in reverse order, the Transform (first) last.
    while (components_.size() > 1)
        components_.pop_back();
}

std::string GameObject::path() const {
    std::string p = name_;
    for (Transform* t = transform_->parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

uint64_t GameObject::lastComponentStamp_ = 0;

Component& GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    // Incremented before use: the first stamp is 1, leaving 0 to mean none added.
    componentStamp_ = ++lastComponentStamp_;
    SceneShape::changed();
    // Told last, when the owner, list and stamp are already in place for any callback to use.
    engine_->componentAttached(ref);
    return ref;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (building_) {
        // While a loader builds the object only the flags change; endBuild runs callbacks.
        Transform* p = transform_->parent();
        refreshFlagsOnly(p ? p->gameObject().activeInHierarchy_ : true);
        return;
    }
    Transform* p = transform_->parent();
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshFlagsOnly(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    SceneShape::changed();
    engine_->callsMayChange();
    for (Transform* c : transform_->children())
        c->gameObject().refreshFlagsOnly(activeInHierarchy_);
}

void GameObject::onParentChanged() {
    Transform* p = transform_->parent();
    if (building_) {
        refreshFlagsOnly(p ? p->gameObject().activeInHierarchy_ : true);
        return;
    }
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Example: setActive(true) under an inactive parent gives false && true = false, so no
    // callback runs; activeSelf_ keeps the wish until the parent is activated.
    if (now == activeInHierarchy_) {
        // Nothing changes here, so nothing changes below either.
        return;
    }
    activeInHierarchy_ = now;
    SceneShape::changed();
    engine_->callsMayChange();
    if (now) {
        // Parents first: a child's onCreate may rely on its parent's.
        for (size_t i = 0; i < components_.size(); ++i) {
            // Indexed, because a callback that adds a component may reallocate components_ and
            // would invalidate iterators.
            Component& c = *components_[i];
            if (!c.destroyRequested_) engine_->activate(c);
        }
        auto kids = transform_->children();
        for (Transform* c : kids)
            c->gameObject().refreshActive(true);
    } else {
        // The reverse of activation: descendants shut down while this object's components are
        // still enabled.
        auto kids = transform_->children();
        for (Transform* c : kids)
            c->gameObject().refreshActive(false);
        for (size_t i = 0; i < components_.size(); ++i)
            engine_->deactivate(*components_[i]);
        engine_->stopSequencesOf(*this);
    }
}

}  // namespace eng
