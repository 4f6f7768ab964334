#pragma once
// ConvexMeshContacts: the contacts of a box or a capsule (alone or a part of a body's
// compound) against a triangle mesh, as Bullet's convex-against-concave pass makes them, for
// less work.
// The same triangles are visited in the same order and the same points go into the same
// manifold, float for float; what goes is the work around them (an algorithm made and freed
// per triangle, a triangle shape built per triangle) and the closest-point query of a
// triangle that provably lies too far from the shape to give a point. Installed into the
// world's dispatcher for both orders of the pair; other shapes keep Bullet's own pass.
// Main thread (the physics step).
#include <memory>

class btCollisionConfiguration;
class btCollisionDispatcher;

namespace eng {

class ConvexMeshContacts {
  public:
    /// Installs the pass into `dispatcher` when `config` is Bullet's default one (the point
    /// making it copies); otherwise leaves Bullet's own. Must outlive the dispatcher's use.
    ConvexMeshContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
    ~ConvexMeshContacts();
    ConvexMeshContacts(const ConvexMeshContacts&) = delete;
    ConvexMeshContacts& operator=(const ConvexMeshContacts&) = delete;

    /// Whether the pass is in the dispatcher.
    bool installed() const { return installed_; }

  private:
    struct Funcs;
    std::unique_ptr<Funcs> funcs_;
    bool installed_ = false;
};

}  // namespace eng
