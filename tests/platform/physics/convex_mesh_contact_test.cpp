// Boxes and capsules against triangle meshes: the engine's world, which runs its own pass
// for them, and a twin engine given Bullet's stock pass back must simulate alike, bit for
// bit: the same poses, and every manifold with the same points in the same order.
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <iterator>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/facility.h"
#include "platform/core/random.h"
#include "platform/data/mesh_data.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"
#include "support/twin_physics.h"

namespace {

using test::dispatcherOf;
using test::sameBits;

using eng::Quat;
using eng::Vec3;

// A 12 m × 12 m ground of 1 m cells: a slope of 15 % across x with bumps of up to 8 cm,
// and a vertical wall of two triangles standing across it at z = 4.
std::shared_ptr<eng::MeshData> groundMesh() {
    auto m = std::make_shared<eng::MeshData>();
    constexpr int kCells = 12;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            m->positions.push_back({float(x - 6), 0.15f * float(x - 6) + 0.04f * float((x * 7 + z * 13) % 3),
                                    float(z - 6)});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const uint32_t i = uint32_t(z * (kCells + 1) + x), j = i + uint32_t(kCells + 1);
            m->indices.insert(m->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
        }
    const uint32_t w = uint32_t(m->positions.size());
    m->positions.insert(m->positions.end(), {{-6, -1, 4}, {6, -1, 4}, {-6, 3, 4}, {6, 3, 4}});
    m->indices.insert(m->indices.end(), {w, w + 1, w + 2, w + 2, w + 1, w + 3});
    m->computeBounds();
    return m;
}

struct BoxPart {
    Vec3 size, offset, eulerDegrees;  // a child object's box, placed in the body's frame
};

// One body dropped, slid or lowered onto the ground.
struct Case {
    const char* name;
    Vec3 groundAt;  // where the ground mesh stands (far from the origin: larger roundings)
    Vec3 at, eulerDegrees, velocity, spin;
    std::vector<BoxPart> parts;  // none: one 1 m box on the body's own object
    bool gravity = true;
    bool capsule = false;  // a capsule part beside the boxes
    int steps = 150;
    int copies = 1;  // bodies dropped one above the other, 1.1 m apart, onto a heap
    int capsuleAxis = -1;  // 0, 1, 2: the body is one capsule along that axis, not a box
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"a box dropped that comes to rest on the slope", {0, 0, 0}, {0.3f, 1.2f, -1.7f}, {0, 20, 0},
     {0, 0, 0}, {0, 0, 0}, {}},
    {"a box thrown down the slope into the wall", {0, 0, 0}, {2.5f, 1.5f, 0}, {0, 0, 0},
     {-3, 0, 5}, {0, 0, 0}, {}},
    {"a tilted thin plank that tumbles", {0, 0, 0}, {-1, 1.5f, -2}, {30, 15, 40}, {1, 0, 1.5f},
     {2, 5, 1}, {{{2, 0.1f, 0.5f}, {0, 0, 0}, {0, 0, 0}}}},
    {"a body of offset, turned boxes and a capsule", {0, 0, 0}, {1, 1.6f, -3}, {0, 35, 0},
     {0.5f, 0, 2}, {0, 1, 0},
     {{{1.2f, 0.4f, 0.8f}, {0.6f, 0.1f, 0}, {0, 0, 25}}, {{0.5f, 0.5f, 2}, {-0.5f, 0, 0.4f}, {40, 0, 10}}},
     true, true},
    {"a car-sized box lowered through the breaking distance without gravity", {0, 0, 0},
     {-0.5f, 0.52f, 1.2f}, {0, 0, 0}, {0, -0.03f, 0}, {0, 0, 0}, {{{1.7f, 0.6f, 4}, {0, 0, 0}, {0, 0, 0}}},
     false, false, 200},
    {"a column of boxes that falls into a heap against the wall", {0, 0, 0}, {0.2f, 1.0f, 3.1f},
     {0, 25, 0}, {0.3f, 0, 1}, {0, 0, 0}, {}, true, false, 500, 12},
    {"a barrel standing on the slope, then toppling", {0, 0, 0}, {-2, 1.2f, -1}, {4, 0, 3},
     {0, 0, 0}, {0, 0, 0}, {}, true, false, 200, 1, 1},
    {"capsules across the slope that roll down into the wall", {0, 0, 0}, {3, 1.3f, 1},
     {0, 10, 0}, {0, 0, 1}, {0, 0, 0}, {}, true, false, 250, 3, 2},
    {"a capsule along x slid over the bumps 3 km from the origin", {3000, 0, -2000},
     {2999, 1.1f, -2003}, {0, 0, 5}, {0.5f, 0, 3}, {0, 0, 0}, {}, true, false, 200, 1, 0},
    {"a box sliding along the slope 3 km from the origin", {3000, 0, -2000},
     {3000.5f, 1.3f, -2001}, {0, 10, 0}, {-2, 0, 1.5f}, {0, 0, 0}, {}},
};

// The Bullet world of an engine, and its dispatcher.
btDiscreteDynamicsWorld& bulletOf(eng::Engine& e) {
    return eng::PhysicsWorld::of(e)->bullet();
}
constexpr int kOurShapes[] = {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE};

// Bullet's stock algorithm for boxes and capsules against triangle meshes, in both orders.
void restoreStockPass(eng::Engine& e) {
    btCollisionDispatcher& d = dispatcherOf(e);
    btCollisionConfiguration* config = d.getCollisionConfiguration();
    for (int shape : kOurShapes)
        for (auto [a, b] : {std::pair{shape, int(TRIANGLE_MESH_SHAPE_PROXYTYPE)},
                            std::pair{int(TRIANGLE_MESH_SHAPE_PROXYTYPE), shape}})
            d.registerCollisionCreateFunc(a, b, config->getCollisionAlgorithmCreateFunc(a, b));
}

class ConvexMeshContactTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::Random::seed(1);
        twin_ = eng::makeEngine({"--headless"});
        ASSERT_TRUE(twin_);
        restoreStockPass(*twin_);
    }
    void TearDown() override {
        twin_.reset();
        EngineFixture::TearDown();
    }

    // The case's ground and bodies in an engine; returns the bodies' objects.
    static std::vector<eng::GameObject*> build(eng::Engine& e, const Case& c) {
        auto* scenes = eng::SceneManager::of(e);
        scenes->addScene("Boxes", test::json(R"({"objects": []})"));
        scenes->loadScene("Boxes");
        eng::GameObject& ground = e.createObject("Ground");
        ground.transform().setPosition(c.groundAt);
        ground.addComponent<eng::MeshCollider>().setMesh(groundMesh());
        std::vector<eng::GameObject*> bodies;
        for (int i = 0; i < c.copies; ++i) {
            eng::GameObject& body = e.createObject("Body");
            body.transform().setPositionAndRotation(c.at + Vec3(0.1f * float(i), 1.1f * float(i), 0),
                                                    eng::eulerToQuat(c.eulerDegrees * float(i + 1)));
            auto& rb = body.addComponent<eng::Rigidbody>();
            rb.mass = 20;
            rb.useGravity = c.gravity;
            if (c.capsuleAxis >= 0) {
                auto& capsule = body.addComponent<eng::CapsuleCollider>();
                capsule.radius = 0.35f;
                capsule.height = 1.2f;
                capsule.direction = c.capsuleAxis;
            } else if (c.parts.empty()) {
                body.addComponent<eng::BoxCollider>();
            }
            for (const BoxPart& p : c.parts) {
                eng::GameObject& part = e.createObject("Part", &body.transform());
                part.transform().setLocalPosition(p.offset);
                part.transform().setLocalEulerAngles(p.eulerDegrees);
                part.addComponent<eng::BoxCollider>().size = p.size;
            }
            if (c.capsule) {
                eng::GameObject& part = e.createObject("Capsule", &body.transform());
                part.transform().setLocalPosition(Vec3(0, -0.2f, -0.8f));
                part.addComponent<eng::CapsuleCollider>();
            }
            rb.setVelocity(c.velocity);
            rb.setAngularVelocity(c.spin);
            bodies.push_back(&body);
        }
        return bodies;
    }

    // Both worlds hold the same manifolds with the same points; counts the touching ones.
    ::testing::AssertionResult sameManifolds(int step, int& touching) {
        return test::sameManifolds(dispatcherOf(engine()), dispatcherOf(*twin_), step, touching);
    }

    std::unique_ptr<eng::Engine> twin_;
};

TEST_F(ConvexMeshContactTest, TheWorldRunsItsOwnPassForBoxesAndCapsulesAndTheTwinBulletsOne) {
    build(engine(), kCases[0]);
    build(*twin_, kCases[0]);
    eng::PhysicsWorld::of(engine())->sync();
    eng::PhysicsWorld::of(*twin_)->sync();
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btCapsuleShapeZ capsule(0.3f, 1.0f);
    btSphereShape sphere(0.5f);
    const struct {
        const char* name;
        btCollisionShape* shape;
        bool ours;  // in the engine's world
    } shapes[] = {{"box", &box, true}, {"capsule", &capsule, true}, {"sphere", &sphere, false}};
    for (eng::Engine* e : {&engine(), twin_.get()}) {
        const btCollisionObject* mesh = nullptr;
        btCollisionObjectArray& objects = bulletOf(*e).getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
                mesh = objects[i];
        ASSERT_NE(mesh, nullptr);
        btCollisionObjectWrapper meshWrap(nullptr, mesh->getCollisionShape(), mesh,
                                          mesh->getWorldTransform(), -1, -1);
        btCollisionDispatcher& d = dispatcherOf(*e);
        for (const auto& row : shapes) {
            btCollisionObject object;
            object.setCollisionShape(row.shape);
            btCollisionObjectWrapper wrap(nullptr, row.shape, &object, object.getWorldTransform(),
                                          -1, -1);
            for (bool meshFirst : {false, true}) {
                btCollisionAlgorithm* algo =
                    meshFirst
                        ? d.findAlgorithm(&meshWrap, &wrap, nullptr, BT_CONTACT_POINT_ALGORITHMS)
                        : d.findAlgorithm(&wrap, &meshWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
                ASSERT_NE(algo, nullptr);
                const bool stock = dynamic_cast<btConvexConcaveCollisionAlgorithm*>(algo) != nullptr;
                EXPECT_EQ(stock, !(row.ours && e == &engine()))
                    << row.name << (meshFirst ? ", mesh first" : ", shape first")
                    << (e == &engine() ? " in the engine" : " in the twin");
                algo->~btCollisionAlgorithm();
                d.freeCollisionAlgorithm(algo);
            }
        }
    }
}

class ConvexMeshContactCase : public ConvexMeshContactTest,
                           public ::testing::WithParamInterface<Case> {};

TEST_P(ConvexMeshContactCase, MovesAndTouchesAsWithBulletsOwnPass) {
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
    // The body reaches the ground: the comparison is not one of two empty manifolds.
    EXPECT_GT(touching, 0);
}

// Each step every shape is put somewhere new on the mesh, turned at random, from a hand's
// breadth above it to deep inside it: every point is made afresh, also in the penetrating
// and edge-on cases that simulated bodies seldom reach.
TEST_F(ConvexMeshContactTest, ShapesPutAtRandomOnTheMeshGetTheSamePoints) {
    const struct {
        Vec3 box;         // a box of this size, or
        int capsuleAxis;  // a capsule along this axis
    } shapes[] = {{{1, 1, 1}, -1}, {{2, 0.1f, 0.5f}, -1}, {{1.7f, 0.6f, 4}, -1}, {{}, 1}, {{}, 0}};
    std::vector<eng::GameObject*> bodies[2];
    for (int k = 0; k < 2; ++k) {
        eng::Engine& e = k == 0 ? engine() : *twin_;
        Case ground{};
        ground.copies = 0;
        build(e, ground);
        for (const auto& s : shapes) {
            eng::GameObject& body = e.createObject("Body");
            body.addComponent<eng::Rigidbody>().useGravity = false;
            if (s.capsuleAxis >= 0) {
                auto& capsule = body.addComponent<eng::CapsuleCollider>();
                capsule.radius = 0.3f;
                capsule.height = 1.4f;
                capsule.direction = s.capsuleAxis;
            } else {
                body.addComponent<eng::BoxCollider>().size = s.box;
            }
            bodies[k].push_back(&body);
        }
    }
    std::mt19937 random(21);
    std::uniform_real_distribution<float> across(-4.5f, 4.5f), depth(-0.6f, 0.15f), angle(0, 360);
    int touching = 0;
    for (int step = 0; step < 300; ++step) {
        for (size_t i = 0; i < std::size(shapes); ++i) {
            const float x = across(random), z = across(random), y = 0.15f * x + depth(random);
            const Quat q = eng::eulerToQuat(Vec3(angle(random), angle(random), angle(random)));
            for (auto& side : bodies) {
                side[i]->transform().setPositionAndRotation(Vec3(x, y + 0.5f, z), q);
                side[i]->getComponent<eng::Rigidbody>()->setVelocity(Vec3(0));
                side[i]->getComponent<eng::Rigidbody>()->setAngularVelocity(Vec3(0));
            }
        }
        eng::PhysicsWorld::of(engine())->physicsStep(engine(), 0.02f);
        eng::PhysicsWorld::of(*twin_)->physicsStep(*twin_, 0.02f);
        ASSERT_TRUE(sameManifolds(step, touching));
    }
    EXPECT_GT(touching, 300);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvexMeshContactCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
