#pragma once
// ConvexPairContacts: the contacts of a capsule (a barrel) and a box (the ground, a crate), as
// Bullet's convex-against-convex algorithm makes them, for less work.
// Bullet reaches each support of the two shapes through a shape-type switch, four times per
// step of its GJK query; here the query is the copy in gjk_closest_points.h with the capsule's
// and the box's supports written in. The same points go into the same manifold, float for
// float. Installed into the world's dispatcher for both orders of the pair; other pairs keep
// Bullet's own algorithms.
// Main thread (the physics step).
#include <memory>

class btCollisionConfiguration;
class btCollisionDispatcher;

namespace eng {

class ConvexPairContacts {
  public:
    /// Installs the pass into `dispatcher` when `config` is Bullet's default one (the query
    /// copies what it runs); otherwise leaves Bullet's own. Must outlive the dispatcher's use.
    ConvexPairContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
    ~ConvexPairContacts();
    ConvexPairContacts(const ConvexPairContacts&) = delete;
    ConvexPairContacts& operator=(const ConvexPairContacts&) = delete;

    /// Whether the pass is in the dispatcher.
    bool installed() const { return installed_; }

  private:
    struct Funcs;
    std::unique_ptr<Funcs> funcs_;
    bool installed_ = false;
};

}  // namespace eng
