#pragma once
// Component: a behaviour attached to a GameObject. The engine calls the lifecycle
// callbacks below; all are empty by default. The order, written once here:
//
//  Creation of a scene or template instance:
//    1. every object and component is constructed and every field is set;
//    2. then, object by object in file order (parents before children):
//       onCreate, then onEnable if the component is enabled — only for objects active in
//       the hierarchy. An object inactive at load gets them when it is first activated.
//       So onCreate may look up any object of the same load by name or type.
//  onStart: once, before the component's first physics step or frame, whichever comes
//    first, and only while it is enabled and its object active.
//  Each frame (Engine::step):
//    1. input events (the UI event system may call components);
//    2. physics steps while the accumulated game time allows: every onPhysicsStep, then
//       the world steps, then onContact* / onTrigger* callbacks;
//    3. pending onStart; every onFrame;
//    4. every onLateFrame;
//    5. timed sequences whose waits are over resume;
//    6. tweens, animators, particles, trails; UI layout and rendering;
//    7. deferred destruction (onDisable, onDestroy, then the memory is freed);
//       a finished asynchronous scene load replaces the scene.
//  onApplicationQuit: once, when the run loop ends, to enabled components of active objects.
//  onEnable / onDisable: when `enabled` or the object's active-in-hierarchy state changes.
//  Disabling a component stops its onFrame/onLateFrame/onPhysicsStep but not its timed
//  sequences; deactivating or destroying the object ends them.
//
// Components are owned by their GameObject and destroyed with it. Main thread only.
#include <cstdint>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace eng {

/// The shape of the scenes: a number that changes whenever an object is made, asked to be
/// destroyed or freed, a component is added, asked to be removed or freed, a transform's
/// parent or sibling order changes, or an object's active state in the hierarchy changes
/// (in any engine of the process). A look-up that depends on nothing else — which object
/// has which component, in which order, active or not — may be kept while it stays the
/// same. Main thread only.
struct SceneShape {
    static uint64_t version() { return version_; }
    static void changed() { ++version_; }

  private:
    static inline uint64_t version_ = 1;
};

class Engine;
class GameObject;
class Transform;
class Collider;
struct Contact;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    // The defaults of these three tell the engine the type has no such work, so it stops
    // calling them; an override must not call the base.
    virtual void onFrame();
    virtual void onLateFrame();
    virtual void onPhysicsStep();
    virtual void onContactBegin(const Contact&) {}
    /// The default marks the component as taking no stays, so the physics world stops
    /// sending them while nothing else on the pair wants them; an override must not call
    /// the base.
    virtual void onContactStay(const Contact&) { ignoresContactStay_ = true; }
    virtual void onContactEnd(const Contact&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onDestroy() {}
    /// Once when the program ends its run, after the last frame (Engine::notifyApplicationQuit),
    /// for enabled components of active objects; before any onDisable / onDestroy.
    virtual void onApplicationQuit() {}

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// True from the Destroy request until the end of the frame.
    bool isBeingDestroyed() const { return destroyRequested_; }

    /// Starts a timed sequence owned by this component's object: it runs at once up to its
    /// first wait. It ends when the object is deactivated or destroyed (not when this
    /// component is merely disabled), or when stopped through the handle.
    SequenceHandle startSequence(Sequence sequence);
    /// Stops every sequence this component started.
    void stopAllSequences();

    /// The registered type name ("CarSystem"), or the C++ name when unregistered.
    std::string typeName() const;
    /// Its onContactStay is the default, which does nothing (known once one has come).
    bool ignoresContactStay() const { return ignoresContactStay_; }

  private:
    friend class Engine;
    friend class GameObject;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // onCreate ran
    bool started_ = false;  // onStart ran
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool destroyRequested_ = false;
    bool ignoresContactStay_ = false;
    uint8_t callbackMask_ = 0xff;  // per-step callbacks the type may override
};

}  // namespace eng
