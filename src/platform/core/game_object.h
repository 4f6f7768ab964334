#pragma once
// GameObject: a named node of the scene with a Transform and components. Owned by the
// Engine; create through Engine::createObject / instantiate, remove with Engine::destroy
// (deferred to the end of the frame). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace eng {

class GameObject final : public Object {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// True from the Destroy request until the end of the frame.
    bool isBeingDestroyed() const { return destroyRequested_; }
    /// Activating runs onCreate (the first time) and onEnable of the subtree's newly active
    /// components; deactivating runs onDisable and ends the subtree's timed sequences.
    void setActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Engine& engine() const { return *engine_; }
    /// The scene the object belongs to; 0 for objects kept across scene loads.
    int sceneId() const { return sceneId_; }
    /// Slash-separated names from the root ("Canvas/PauseMenu").
    std::string path() const;

    /// Adds a component. While the object is being built by a loader (or inactive) its
    /// callbacks wait; otherwise onCreate/onEnable run at once.
    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Stamp of the last component added to this object, unique across all objects (0 when
    /// none was added): readers that cached something about the components compare it.
    uint64_t componentStamp() const { return componentStamp_; }
    /// The stamp of the last component added to any object: unchanged, no object has a
    /// component it did not have when it was read.
    static uint64_t lastComponentStamp() { return lastComponentStamp_; }

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    Component& attach(std::unique_ptr<Component> c);
    void onParentChanged();
    void refreshActive(bool parentActive);
    void refreshFlagsOnly(bool parentActive);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool building_ = false;  // set by loaders while fields are being set
    int sceneId_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t componentStamp_ = 0;
    static uint64_t lastComponentStamp_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_->children())
        if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : getComponents<T>())
        out.push_back(t);
    for (Transform* c : transform_->children())
        for (T* t : c->gameObject().getComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace eng
