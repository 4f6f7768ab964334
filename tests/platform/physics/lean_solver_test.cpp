// The solver's iterations written out (LeanSolver) against Bullet's own loop in a twin
// engine: the same bodies, the same pushes, bit for bit the same poses and velocities, step
// after step, while crates stack, slide, get knocked over and come to rest.
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/facility.h"
#include "platform/core/random.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/lean_solver.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"
#include "support/twin_physics.h"

namespace {

using test::sameBits;

using eng::Quat;
using eng::Vec3;

// Yields null when the world's constraint solver is of another type; SetUp asserts both results
// before anything dereferences them.
eng::LeanSolver* solverOf(eng::Engine& e) {
    return dynamic_cast<eng::LeanSolver*>(eng::PhysicsWorld::of(e)->bullet().getConstraintSolver());
}

// Positions are absolute, not offsets from Case::origin, so a case far from the origin repeats the
// large coordinates in each body.
struct Crate {
    Vec3 at, eulerDegrees, velocity, spin;
    int axis = -1;  // 0, 1, 2: a barrel along that axis; -1: a crate
    // A static body gets a collider but no Rigidbody, and its box is the 1 x 2 x 6 wall instead of
    // the unit cube.
    bool isStatic = false;
};

struct Case {
    const char* name;
    Vec3 origin;  // where the ground's top is
    std::vector<Crate> bodies;
    // Each step is 0.02 s, so the default 300 steps cover 6 s of simulated time.
    int steps = 300;
};

// googletest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Unit crates centred at heights 0.5, 1.5, 2.5 and 3.5 start face to face on the ground. In the
// second case the wall's near face is at x = 2999.5 and the first crate's front starts near
// 2996.5, so about 3 m of sliding comes before the hit. Neighbouring floats near 3000 lie about
// 0.00024 apart, so roundings there are much coarser than near zero.
const Case kCases[] = {
    {"a tower of crates knocked over by a thrown barrel", {0, 0, 0},
     {{{0, 0.5f, 0}, {}, {}, {}},
      {{0.05f, 1.5f, 0}, {0, 10, 0}, {}, {}},
      {{-0.05f, 2.5f, 0.05f}, {0, 25, 0}, {}, {}},
      {{0, 3.5f, 0}, {0, 40, 0}, {}, {}},
      {{-6, 1.2f, 0}, {0, 0, 90}, {9, 1, 0}, {0, 0, 0}, 1}},
     400},
    {"crates sliding into a fixed wall 3 km away, turning as they go", {3000, 0, -2000},
     {{{2996, 0.5f, -2000}, {0, 20, 0}, {6, 0, 0.5f}, {0, 3, 0}},
      {{2996, 0.5f, -1998.5f}, {0, 0, 0}, {5, 0, -0.5f}, {0, -2, 0}},
      {{3000, 1, -1999}, {0, 0, 0}, {}, {}, -1, true}}},
};

class LeanSolverTest : public test::EngineFixture, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::Random::seed(1);
        twin_ = eng::makeEngine({"--headless"});
        ASSERT_TRUE(twin_);
        // This must precede the switch below, which dereferences the twin's solver. The switch is
        // made before any step, which is what lets the test expect a lean count of zero from the
        // twin.
        ASSERT_TRUE(solverOf(engine()) && solverOf(*twin_));
        solverOf(*twin_)->useBulletIterations(true);
    }
    // Without the reset the twin would outlive the base teardown, because members are destroyed
    // only with the fixture itself.
    void TearDown() override {
        twin_.reset();
        EngineFixture::TearDown();
    }

    // Returns the moving bodies in case order. Both engines are filled by this same code, so index
    // i means the same body in each and creation order matches too. The pointers are borrowed from
    // the engine.
    static std::vector<eng::Rigidbody*> build(eng::Engine& e, const Case& c) {
        auto* scenes = eng::SceneManager::of(e);
        scenes->addScene("Crates", test::json(R"({"objects": []})"));
        scenes->loadScene("Crates");
        eng::GameObject& ground = e.createObject("Ground");
        // The ground box is 1 m thick and placed by its centre, so half a metre down puts its top
        // at the origin's height.
        ground.transform().setPosition(c.origin - Vec3(0, 0.5f, 0));
        ground.addComponent<eng::BoxCollider>().size = Vec3(1400, 1, 1400);
        std::vector<eng::Rigidbody*> bodies;
        for (const Crate& b : c.bodies) {
            eng::GameObject& o = e.createObject(b.axis >= 0 ? "Barrel" : "Crate");
            o.transform().setPositionAndRotation(b.at, eng::eulerToQuat(b.eulerDegrees));
            if (b.axis >= 0) {
                auto& capsule = o.addComponent<eng::CapsuleCollider>();
                capsule.radius = 0.45f;
                capsule.height = 1.0f;
                capsule.direction = b.axis;
            } else {
                o.addComponent<eng::BoxCollider>().size = b.isStatic ? Vec3(1, 2, 6) : Vec3(1);
            }
            // Skipping here keeps fixed bodies out of the result, so the comparison covers only
            // bodies with velocities.
            if (b.isStatic) continue;
            auto& rb = o.addComponent<eng::Rigidbody>();
            rb.mass = b.axis >= 0 ? 15 : 20;
            rb.setVelocity(b.velocity);
            rb.setAngularVelocity(b.spin);
            bodies.push_back(&rb);
        }
        return bodies;
    }

    std::unique_ptr<eng::Engine> twin_;
};

// The worlds advance in lockstep and are compared after every step, so a failure names the first
// step and body that diverged, before the difference spreads through contacts.
TEST_P(LeanSolverTest, MovesAsWithBulletsOwnIterations) {
    const Case& c = GetParam();
    const std::vector<eng::Rigidbody*> ours = build(engine(), c), stock = build(*twin_, c);
    for (int step = 0; step < c.steps; ++step) {
        eng::PhysicsWorld::of(engine())->physicsStep(engine(), 0.02f);
        eng::PhysicsWorld::of(*twin_)->physicsStep(*twin_, 0.02f);
        for (size_t i = 0; i < ours.size(); ++i) {
            const Vec3 pa = ours[i]->transform().position(), pb = stock[i]->transform().position();
            const Quat qa = ours[i]->transform().rotation(), qb = stock[i]->transform().rotation();
            const Vec3 va = ours[i]->velocity(), vb = stock[i]->velocity();
            const Vec3 wa = ours[i]->angularVelocity(), wb = stock[i]->angularVelocity();
            // There is no tolerance: even a last-digit rounding difference fails, since contacts
            // would amplify it in later steps.
            ASSERT_TRUE(sameBits(pa, pb) && sameBits(qa, qb) && sameBits(va, vb) && sameBits(wa, wb))
                << "step " << step << ", body " << i << ": (" << pa.x << ", " << pa.y << ", "
                << pa.z << ") against (" << pb.x << ", " << pb.y << ", " << pb.z << ")";
        }
    }
    // Equal motion would prove nothing if both engines ran the same loop; these counts show that
    // ours used the lean iterations and the twin never did.
    EXPECT_GT(solverOf(engine())->leanIterations(), 0u);
    EXPECT_EQ(solverOf(*twin_)->leanIterations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeanSolverTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may not contain spaces or punctuation, which the case
                             // names do, so the index is used: Case0, Case1.
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
