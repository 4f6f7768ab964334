// A body (a compound of its colliders) against a lone collider: the engine's world runs its
// own compound algorithm, and a twin engine given Bullet's stock one back must simulate alike,
// bit for bit: the same poses, and every manifold with the same points in the same order,
// while children come into touch and leave it again.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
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
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"
#include "support/twin_physics.h"

namespace {

using test::dispatcherOf;
using test::sameBits;

using eng::Quat;
using eng::Vec3;

// Bullet's stock algorithms for a compound and any other shape, in both orders.
void restoreStockAlgorithm(eng::Engine& e) {
    btCollisionDispatcher& d = dispatcherOf(e);
    btCollisionConfiguration* config = d.getCollisionConfiguration();
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        d.registerCollisionCreateFunc(
            COMPOUND_SHAPE_PROXYTYPE, other,
            config->getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other));
        d.registerCollisionCreateFunc(
            other, COMPOUND_SHAPE_PROXYTYPE,
            config->getCollisionAlgorithmCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE));
    }
}

// A collider of a body: a box of `size`, or a capsule along `axis`, at `at` in the body.
struct Part {
    Vec3 at;
    int axis = -1;  // 0, 1, 2: a capsule along that axis; -1: a box
    Vec3 size{1, 1, 1};
};

struct Case {
    const char* name;
    Vec3 origin;              // where the ground stands
    std::vector<Part> parts;  // the moving body's colliders
    Vec3 at, eulerDegrees, velocity, spin;
    std::vector<Vec3> crates;  // fixed lone crates, at these places
    bool bodyFirst = false;    // the body made before the ground (the pair in the other order)
    int steps = 250;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"an L of two boxes dropped on its corner, toppling, one box lifting off", {0, 0, 0},
     {{{0, 0, 0}, -1, {1, 1, 1}}, {{1, 0.8f, 0}, -1, {1, 2.6f, 0.6f}}},
     {0, 2, 0}, {20, 0, 35}, {0, 0, 0}, {0, 0, 2}, {}},
    {"the same, the body made first", {0, 0, 0},
     {{{0, 0, 0}, -1, {1, 1, 1}}, {{1, 0.8f, 0}, -1, {1, 2.6f, 0.6f}}},
     {0, 2, 0}, {20, 0, 35}, {0, 0, 0}, {0, 0, 2}, {}, true},
    {"a box and a barrel on one body, thrown over fixed crates", {0, 0, 0},
     {{{0, 0, 0}, -1, {1.2f, 0.5f, 2}}, {{0, 0.6f, 0.6f}, 0}},
     {-5, 1, 0}, {0, 10, 0}, {7, 2, 0.4f}, {0, 1, 3},
     {{-1, 0.4f, 0}, {1.5f, 0.4f, 0.8f}, {3.5f, 0.4f, -0.5f}}, false, 300},
    {"a long body of three boxes rolling across crates 3 km away", {3000, 0, -2000},
     {{{-1.2f, 0, 0}, -1, {0.8f, 0.8f, 0.8f}}, {{0, 0, 0}, 1}, {{1.2f, 0, 0}, -1, {0.8f, 0.8f, 0.8f}}},
     {2996, 0.6f, -2000}, {0, 0, 0}, {5, 0, 0.2f}, {0, 0, -6},
     {{2999, 0.3f, -2000}, {3001, 0.3f, -1999.5f}}, true, 300},
};

class CompoundContactTest : public test::EngineFixture,
                            public ::testing::WithParamInterface<Case> {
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

    static void addGround(eng::Engine& e, const Case& c) {
        eng::GameObject& ground = e.createObject("Ground");
        ground.transform().setPosition(c.origin - Vec3(0, 0.5f, 0));
        ground.addComponent<eng::BoxCollider>().size = Vec3(1400, 1, 1400);
        for (const Vec3& at : c.crates) {
            eng::GameObject& crate = e.createObject("Crate");
            crate.transform().setPosition(at);
            crate.addComponent<eng::BoxCollider>().size = Vec3(0.8f, 0.8f, 0.8f);
        }
    }

    static eng::GameObject& addBody(eng::Engine& e, const Case& c) {
        eng::GameObject& body = e.createObject("Body");
        body.transform().setPositionAndRotation(c.at, eng::eulerToQuat(c.eulerDegrees));
        for (const Part& p : c.parts) {
            eng::GameObject& part = e.createObject("Part", &body.transform());
            part.transform().setLocalPosition(p.at);
            if (p.axis >= 0) {
                auto& capsule = part.addComponent<eng::CapsuleCollider>();
                capsule.radius = 0.35f;
                capsule.height = 1.2f;
                capsule.direction = p.axis;
            } else {
                part.addComponent<eng::BoxCollider>().size = p.size;
            }
        }
        auto& rb = body.addComponent<eng::Rigidbody>();
        rb.mass = 40;
        rb.setVelocity(c.velocity);
        rb.setAngularVelocity(c.spin);
        return body;
    }

    static eng::GameObject& build(eng::Engine& e, const Case& c) {
        auto* scenes = eng::SceneManager::of(e);
        scenes->addScene("Bodies", test::json(R"({"objects": []})"));
        scenes->loadScene("Bodies");
        if (!c.bodyFirst) addGround(e, c);
        eng::GameObject& body = addBody(e, c);
        if (c.bodyFirst) addGround(e, c);
        return body;
    }

    // Both worlds hold the same manifolds with the same points; counts the touching ones.
    ::testing::AssertionResult sameManifolds(int step, int& touching) {
        return test::sameManifolds(dispatcherOf(engine()), dispatcherOf(*twin_), step, touching);
    }

    std::unique_ptr<eng::Engine> twin_;
};

TEST_P(CompoundContactTest, MovesAndTouchesAsWithBulletsOwnAlgorithm) {
    const Case& c = GetParam();
    eng::GameObject& ours = build(engine(), c);
    eng::GameObject& stock = build(*twin_, c);
    eng::PhysicsWorld& wa = *eng::PhysicsWorld::of(engine());
    eng::PhysicsWorld& wb = *eng::PhysicsWorld::of(*twin_);
    int touching = 0, manifolds = 0, fewer = 0;
    for (int step = 0; step < c.steps; ++step) {
        wa.physicsStep(engine(), 0.02f);
        wb.physicsStep(*twin_, 0.02f);
        ASSERT_TRUE(test::samePoses({&ours}, {&stock}, step));
        ASSERT_TRUE(sameManifolds(step, touching));
        const int n = dispatcherOf(engine()).getNumManifolds();
        fewer += n < manifolds;
        manifolds = n;
    }
    EXPECT_GT(touching, 0);
    // Some child let go of its algorithm (and its manifold) on the way.
    EXPECT_GT(fewer, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompoundContactTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(CompoundContacts, TheWorldRunsItsOwnPassForABodyAndALoneColliderAndTheTwinBulletsOne) {
    auto ours = eng::makeEngine({"--headless"});
    auto twin = eng::makeEngine({"--headless"});
    ASSERT_TRUE(ours && twin);
    restoreStockAlgorithm(*twin);
    btCompoundShape compound;
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    compound.addChildShape(btTransform::getIdentity(), &box);
    for (eng::Engine* e : {ours.get(), twin.get()}) {
        btCollisionDispatcher& d = dispatcherOf(*e);
        for (bool compoundFirst : {true, false}) {
            btCollisionObject a, b;
            a.setCollisionShape(compoundFirst ? static_cast<btCollisionShape*>(&compound) : &box);
            b.setCollisionShape(compoundFirst ? static_cast<btCollisionShape*>(&box) : &compound);
            btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
            btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
            btCollisionAlgorithm* algo = d.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            ASSERT_NE(algo, nullptr);
            // Ours is a kind of Bullet's: it keeps its children and their manifolds.
            ASSERT_NE(dynamic_cast<btCompoundCollisionAlgorithm*>(algo), nullptr);
            const bool stock = typeid(*algo) == typeid(btCompoundCollisionAlgorithm);
            EXPECT_EQ(stock, e == twin.get()) << (compoundFirst ? "compound first" : "box first");
            algo->~btCollisionAlgorithm();
            d.freeCollisionAlgorithm(algo);
        }
    }
}

}  // namespace
