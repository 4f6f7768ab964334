// Capsules (barrels) against boxes (the ground, crates): the engine's world, which runs its own
// algorithm for the pair, and a twin engine given Bullet's stock one back must simulate alike,
// bit for bit: the same poses, and every manifold with the same points in the same order.
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cfloat>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/app/facility.h"
#include "platform/core/random.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/gjk_closest_points.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"
#include "support/twin_physics.h"

namespace {

using test::dispatcherOf;
using test::sameBits;

using eng::Quat;
using eng::Vec3;

constexpr std::pair<int, int> kOurPairs[] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                                             {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}};

// Bullet's stock algorithm for a capsule and a box, in both orders.
void restoreStockAlgorithm(eng::Engine& e) {
    btCollisionDispatcher& d = dispatcherOf(e);
    btCollisionConfiguration* config = d.getCollisionConfiguration();
    for (auto [a, b] : kOurPairs)
        d.registerCollisionCreateFunc(a, b, config->getCollisionAlgorithmCreateFunc(a, b));
}

// One loose body of a case: a barrel (a capsule along `axis`) or a crate (a box of `size`).
struct Body {
    Vec3 at, eulerDegrees, velocity, spin;
    int axis = -1;  // 0, 1, 2: a capsule along that axis; -1: a box
    Vec3 size{1, 1, 1};
    bool isStatic = false;  // no rigidbody: a fixed crate or barrel
};

struct Case {
    const char* name;
    Vec3 origin;  // where the ground stands (far from the origin: larger roundings)
    std::vector<Body> bodies;
    bool groundFirst = true;  // the ground made before the bodies, or after them
    int steps = 200;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"a standing barrel dropped on the ground box, then toppling", {0, 0, 0},
     {{{0, 1.5f, 0}, {6, 0, 4}, {0, 0, 0}, {0, 0, 0}, 1}}},
    {"the same with the ground made last (the pair in the other order)", {0, 0, 0},
     {{{0, 1.5f, 0}, {6, 0, 4}, {0, 0, 0}, {0, 0, 0}, 1}}, false},
    {"a lying barrel rolling over the ground box", {0, 0, 0},
     {{{0, 0.6f, 0}, {0, 20, 0}, {0, 0, 4}, {3, 0, 0}, 0}}, true, 250},
    {"a barrel thrown into a fixed crate", {0, 0, 0},
     {{{-3, 1, 0}, {0, 0, 80}, {6, 1, 0.5f}, {0, 0, 2}, 2}, {{0, 0.75f, 0}, {0, 30, 0}, {}, {}, -1,
                                                            {1.5f, 1.5f, 1.5f}, true}}},
    {"a crate dropped tilted onto a lying barrel that rolls off", {0, 0, 0},
     {{{0, 0.5f, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
      {{0.2f, 2, 0.1f}, {20, 10, 35}, {0, -1, 0}, {1, 0, 0}, -1, {1, 0.6f, 0.8f}}},
     false, 250},
    {"barrels knocked into a heap of crates", {0, 0, 0},
     {{{-4, 0.5f, 0}, {0, 0, 90}, {8, 0, 0.3f}, {0, 0, 0}, 1},
      {{-4, 0.5f, 1.2f}, {0, 0, 0}, {7, 0, -0.2f}, {0, 0, 0}, 0},
      {{0, 0.5f, 0.5f}, {0, 10, 0}, {}, {}, -1},
      {{0.1f, 1.6f, 0.6f}, {0, 40, 0}, {}, {}, -1},
      {{0, 0.5f, -0.6f}, {0, 0, 0}, {}, {}, -1, {1, 1, 0.5f}}},
     true, 300},
    {"a barrel rolling 3 km from the origin", {3000, 0, -2000},
     {{{3000, 0.7f, -2000}, {0, 30, 0}, {2, 0, 3}, {0, 0, 0}, 0}}},
    {"a barrel on a spinning crate at 3 km, the ground last", {3000, 0, -2000},
     {{{3000, 0.5f, -2000}, {0, 15, 0}, {}, {0, 2, 0}, -1, {2, 1, 2}},
      {{3000.2f, 1.6f, -2000}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1}},
     false},
};

class ConvexPairContactTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::Random::seed(1);
        twin_ = eng::makeEngine({"--headless"});
        ASSERT_TRUE(twin_);
        restoreStockAlgorithm(*twin_);
    }
    void TearDown() override {
        twin_.reset();
        EngineFixture::TearDown();
    }

    // The 1,400 m ground box the levels stand on, 1 m thick, its top at the case's origin.
    static void addGround(eng::Engine& e, const Case& c) {
        eng::GameObject& ground = e.createObject("Ground");
        ground.transform().setPosition(c.origin - Vec3(0, 0.5f, 0));
        ground.addComponent<eng::BoxCollider>().size = Vec3(1400, 1, 1400);
    }

    static eng::GameObject& addBody(eng::Engine& e, const Body& b) {
        eng::GameObject& body = e.createObject(b.axis >= 0 ? "Barrel" : "Crate");
        body.transform().setPositionAndRotation(b.at, eng::eulerToQuat(b.eulerDegrees));
        if (b.axis >= 0) {
            auto& capsule = body.addComponent<eng::CapsuleCollider>();
            capsule.radius = 0.45f;
            capsule.height = 1.0f;
            capsule.direction = b.axis;
        } else {
            body.addComponent<eng::BoxCollider>().size = b.size;
        }
        if (!b.isStatic) {
            auto& rb = body.addComponent<eng::Rigidbody>();
            rb.mass = b.axis >= 0 ? 15 : 20;
            rb.setVelocity(b.velocity);
            rb.setAngularVelocity(b.spin);
        }
        return body;
    }

    static std::vector<eng::GameObject*> build(eng::Engine& e, const Case& c) {
        auto* scenes = eng::SceneManager::of(e);
        scenes->addScene("Barrels", test::json(R"({"objects": []})"));
        scenes->loadScene("Barrels");
        if (c.groundFirst) addGround(e, c);
        std::vector<eng::GameObject*> bodies;
        for (const Body& b : c.bodies) bodies.push_back(&addBody(e, b));
        if (!c.groundFirst) addGround(e, c);
        return bodies;
    }

    // Both worlds hold the same manifolds with the same points; counts the touching ones
    // between a capsule and a box.
    ::testing::AssertionResult sameManifolds(int step, int& touching) {
        return test::sameManifolds(dispatcherOf(engine()), dispatcherOf(*twin_), step, touching);
    }

    std::unique_ptr<eng::Engine> twin_;
};

TEST_F(ConvexPairContactTest, TheWorldRunsItsOwnAlgorithmForCapsuleAndBoxAndTheTwinBulletsOne) {
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btCapsuleShapeZ capsule(0.3f, 1.0f);
    btSphereShape sphere(0.5f);
    const struct {
        const char* name;
        btCollisionShape *a, *b;
        bool ours;  // in the engine's world
    } pairs[] = {{"capsule, box", &capsule, &box, true},
                 {"box, capsule", &box, &capsule, true},
                 {"capsule, sphere", &capsule, &sphere, false},
                 {"capsule, capsule", &capsule, &capsule, false}};
    for (eng::Engine* e : {&engine(), twin_.get()}) {
        btCollisionDispatcher& d = dispatcherOf(*e);
        for (const auto& row : pairs) {
            btCollisionObject objectA, objectB;
            objectA.setCollisionShape(row.a);
            objectB.setCollisionShape(row.b);
            btCollisionObjectWrapper wrapA(nullptr, row.a, &objectA, objectA.getWorldTransform(),
                                           -1, -1);
            btCollisionObjectWrapper wrapB(nullptr, row.b, &objectB, objectB.getWorldTransform(),
                                           -1, -1);
            btCollisionAlgorithm* algo =
                d.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            ASSERT_NE(algo, nullptr);
            const bool stock = dynamic_cast<btConvexConvexAlgorithm*>(algo) != nullptr;
            EXPECT_EQ(stock, !(row.ours && e == &engine()))
                << row.name << (e == &engine() ? " in the engine" : " in the twin");
            algo->~btCollisionAlgorithm();
            d.freeCollisionAlgorithm(algo);
        }
    }
}

// The capsule's support as the query takes it, against Bullet's own, for directions where a
// shortcut could differ: along-axis parts that are zero of either sign, tiny, denormal, or
// beside huge or tiny other parts; directions too short to normalise. The table's y part is
// the part along the axis.
TEST(CapsuleSupport, PicksTheCapBulletsOwnSupportPicks) {
    const float tiny = 1e-20f, denormal = FLT_MIN / 64, least = 4 * FLT_TRUE_MIN;
    const btVector3 directions[] = {
        {0, 1, 0},        {0, -1, 0},       {0, 0, 0},         {0, -0.0f, 0},
        {-0.0f, 0, -0.0f}, {3, -0.0f, -2},  {0, tiny, 0},      {0, -tiny, 0},
        {5, -tiny, 1},    {1, denormal, 0}, {1, -denormal, 0}, {1e-4f, -1e-4f, 1e-4f},
        {1e9f, -1, 1e9f}, {1e12f, -1e-3f, 0}, {2e-4f, -3e-4f, 0}, {-1e-30f, -1e-30f, 1e-30f},
        {0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}, {1, -least, 0}, {1e6f, -1e-30f, 0}};
    for (int axis = 0; axis < 3; ++axis) {
        const float radius = 0.45f, height = 0.1f;
        std::unique_ptr<btCapsuleShape> shape;
        if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(radius, height);
        if (axis == 1) shape = std::make_unique<btCapsuleShape>(radius, height);
        if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(radius, height);
        const eng::gjk::CapsuleSupport ours{shape->getHalfHeight(), shape->getUpAxis()};
        for (const btVector3& d : directions) {
            // The table's y part goes along this capsule's axis.
            btVector3 dir;
            dir[axis] = d.y();
            dir[(axis + 1) % 3] = d.x();
            dir[(axis + 2) % 3] = d.z();
            const btVector3 a = ours(dir);
            const btVector3 b = shape->localGetSupportVertexWithoutMarginNonVirtual(dir);
            EXPECT_TRUE(sameBits(a, b)) << "axis " << axis << ", direction (" << dir.x() << ", "
                                        << dir.y() << ", " << dir.z() << ")";
        }
    }
}

class ConvexPairContactCase : public ConvexPairContactTest,
                              public ::testing::WithParamInterface<Case> {};

TEST_P(ConvexPairContactCase, MovesAndTouchesAsWithBulletsOwnAlgorithm) {
    const Case& c = GetParam();
    const std::vector<eng::GameObject*> ours = build(engine(), c), stock = build(*twin_, c);
    eng::PhysicsWorld& wa = *eng::PhysicsWorld::of(engine());
    eng::PhysicsWorld& wb = *eng::PhysicsWorld::of(*twin_);
    int touching = 0;
    for (int step = 0; step < c.steps; ++step) {
        wa.physicsStep(engine(), 0.02f);
        wb.physicsStep(*twin_, 0.02f);
        ASSERT_TRUE(test::samePoses(ours, stock, step));
        ASSERT_TRUE(sameManifolds(step, touching));
    }
    // The bodies touch: the comparison is not one of empty manifolds.
    EXPECT_GT(touching, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvexPairContactCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Each step the barrels and crates are put somewhere new, turned at random, from a hand's
// breadth apart to deep inside the ground box, a fixed crate and each other: every point is
// made afresh, also in the penetrating (depth solver) and edge-on cases that simulated bodies
// seldom reach.
TEST_F(ConvexPairContactTest, BarrelsAndCratesPutAtRandomGetTheSamePoints) {
    const Body shapes[] = {{{}, {}, {}, {}, 0},  {{}, {}, {}, {}, 1},
                           {{}, {}, {}, {}, 2},  {{}, {}, {}, {}, -1, {1, 1, 1}},
                           {{}, {}, {}, {}, -1, {1.7f, 0.6f, 4}}};
    std::vector<eng::GameObject*> bodies[2];
    for (int k = 0; k < 2; ++k) {
        eng::Engine& e = k == 0 ? engine() : *twin_;
        Case c{"random", {0, 0, 0}, {}};
        c.bodies.push_back({{0, 0.5f, 0}, {0, 25, 0}, {}, {}, -1, {1.2f, 1, 1.2f}, true});
        build(e, c);
        for (const Body& s : shapes) {
            eng::GameObject& body = addBody(e, s);
            body.getComponent<eng::Rigidbody>()->useGravity = false;
            bodies[k].push_back(&body);
        }
    }
    std::mt19937 random(21);
    std::uniform_real_distribution<float> across(-1.6f, 1.6f), height(-0.6f, 1.4f),
        angle(0, 360);
    int touching = 0, deep = 0;
    for (int step = 0; step < 400; ++step) {
        for (size_t i = 0; i < std::size(shapes); ++i) {
            const Vec3 at(across(random), height(random), across(random));
            const Quat q = eng::eulerToQuat(Vec3(angle(random), angle(random), angle(random)));
            for (auto& side : bodies) {
                side[i]->transform().setPositionAndRotation(at, q);
                side[i]->getComponent<eng::Rigidbody>()->setVelocity(Vec3(0));
                side[i]->getComponent<eng::Rigidbody>()->setAngularVelocity(Vec3(0));
            }
        }
        eng::PhysicsWorld::of(engine())->physicsStep(engine(), 0.02f);
        eng::PhysicsWorld::of(*twin_)->physicsStep(*twin_, 0.02f);
        ASSERT_TRUE(sameManifolds(step, touching));
        btCollisionDispatcher& d = dispatcherOf(engine());
        for (int m = 0; m < d.getNumManifolds(); ++m)
            for (int p = 0; p < d.getManifoldByIndexInternal(m)->getNumContacts(); ++p)
                deep += d.getManifoldByIndexInternal(m)->getContactPoint(p).getDistance() < -0.3f;
    }
    EXPECT_GT(touching, 400);
    EXPECT_GT(deep, 100);  // the depth solver's points were compared too
}

}  // namespace
