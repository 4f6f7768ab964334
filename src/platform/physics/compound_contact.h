#pragma once
// CompoundContacts: the contacts of a body (every body is a compound of its colliders) and
// a lone collider or another shape, as Bullet's compound algorithm makes them, for less work.
// Bullet places each child, bounds it and bounds the other shape, once when it tests the
// child against the other shape and again after the child's contacts, to let go of the
// children that no longer touch; here a child tested in this step keeps its answer and the
// other shape is bounded once. The same children run in the same order, with the same
// algorithms and manifolds. Installed into the world's dispatcher for both orders of the
// pair; two compounds keep Bullet's own algorithm.
// Main thread (the physics step).
#include <memory>

class btCollisionConfiguration;
class btCollisionDispatcher;

namespace eng {

class CompoundContacts {
  public:
    /// Installs the pass into `dispatcher` when `config` is Bullet's default one (the pass
    /// copies what it runs); otherwise leaves Bullet's own. Must outlive the dispatcher's use.
    CompoundContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
    ~CompoundContacts();
    CompoundContacts(const CompoundContacts&) = delete;
    CompoundContacts& operator=(const CompoundContacts&) = delete;

    /// Whether the pass is in the dispatcher.
    bool installed() const { return installed_; }

  private:
    struct Funcs;
    std::unique_ptr<Funcs> funcs_;
    bool installed_ = false;
};

}  // namespace eng
