// The physics world's lean passes (the island pass, the narrow phase's walk over the pairs)
// against Bullet's own: an engine and a twin that runs Bullet's must simulate alike, bit for
// bit, while bodies fall asleep in piles and alone, a kinematic pusher wakes them, a rolling
// ball joins a sleeping island to its own, sleepers are teleported, pushed by code or joined
// by a new body, and bodies come and go.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/facility.h"
#include "platform/core/engine.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/lean_dynamics_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "support/engine_fixture.h"

namespace {

using eng::Vec3;

struct Scene {
    std::vector<eng::GameObject*> bodies;
    eng::Rigidbody* pusher = nullptr;
    eng::Rigidbody* ball = nullptr;
    eng::GameObject* restless = nullptr;
};

eng::GameObject& box(eng::Engine& e, Scene& s, const char* name, const Vec3& at, float mass) {
    eng::GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<eng::Rigidbody>().mass = mass;
    o.addComponent<eng::BoxCollider>();
    s.bodies.push_back(&o);
    return o;
}

// A floor; a stack of three boxes (one island of several bodies); a row of four lone boxes;
// a kinematic pusher that will sweep through the row; a ball that will roll into the stack;
// a tower of six; a lone box that never deactivates.
Scene build(eng::Engine& e) {
    auto* scenes = eng::SceneManager::of(e);
    scenes->addScene("Islands", test::json(R"({"objects": []})"));
    scenes->loadScene("Islands");
    Scene s;
    eng::GameObject& floor = e.createObject("Floor");
    floor.transform().setPosition(Vec3(0, -0.5f, 0));
    floor.addComponent<eng::BoxCollider>().size = Vec3(60, 1, 60);
    for (int i = 0; i < 3; ++i)
        box(e, s, "Stack", Vec3(0, 0.5f + 1.02f * float(i), 0), 10);
    for (int i = 0; i < 4; ++i)
        box(e, s, "Row", Vec3(-8 + 2.0f * float(i), 0.5f, 6), 5);
    eng::GameObject& pusher = box(e, s, "Pusher", Vec3(-12, 0.5f, 6), 1);
    s.pusher = pusher.getComponent<eng::Rigidbody>();
    s.pusher->isKinematic = true;
    eng::GameObject& ball = e.createObject("Ball");
    ball.transform().setPosition(Vec3(0, 0.5f, -8));
    ball.addComponent<eng::Rigidbody>().mass = 8;
    ball.addComponent<eng::SphereCollider>().radius = 0.5f;
    s.ball = ball.getComponent<eng::Rigidbody>();
    s.bodies.push_back(&ball);
    // A taller tower, whose island's sets chain deeper than a find halves in one walk.
    for (int i = 0; i < 6; ++i)
        box(e, s, "Tower", Vec3(6, 0.5f + 1.02f * float(i), 0), 4);
    // A lone box dropped far from the rest, which will be told never to fall asleep.
    s.restless = &box(e, s, "Restless", Vec3(-20, 2, -20), 2);
    return s;
}

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What happens to a sleeping island, at a step when everything near it has slept for a
// while; done alike in both engines. `sleeper` is the body that must be asleep just before.
struct Disturbance {
    int step;
    const char* what;
    size_t sleeper;  // index into Scene::bodies
    std::function<void(eng::Engine&, Scene&)> apply;
};

const Disturbance kDisturbances[] = {
    {150, "the stack's top box teleported a little above it", 2,
     [](eng::Engine&, Scene& s) {
         s.bodies[2]->transform().setPosition(Vec3(0.1f, 2.9f, 0));
     }},
    {175, "a velocity set on the last box of the row", 6,
     [](eng::Engine&, Scene& s) {
         s.bodies[6]->getComponent<eng::Rigidbody>()->setVelocity(Vec3(0, 0, 1.5f));
     }},
    {190, "a box added right beside the row's first box", 3,
     [](eng::Engine& e, Scene& s) {
         box(e, s, "Beside", Vec3(-8, 0.5f, 7.01f), 5);
     }},
    {250, "the ball set rolling into the stack", 8,
     [](eng::Engine&, Scene& s) { s.ball->setVelocity(Vec3(0, 0, 6)); }},
};

eng::LeanDynamicsWorld& leanOf(eng::Engine& e) {
    return static_cast<eng::LeanDynamicsWorld&>(eng::PhysicsWorld::of(e)->bullet());
}

class LeanDynamicsWorldTest : public test::EngineFixture {};

TEST_F(LeanDynamicsWorldTest, IslandsSleepWakeAndSolveAsBulletsOwnPassDoes) {
    std::unique_ptr<eng::Engine> twin = eng::makeEngine({"--headless"});
    ASSERT_TRUE(twin);
    leanOf(*twin).useBulletPasses(true);
    Scene a = build(engine()), b = build(*twin);
    ASSERT_EQ(a.bodies.size(), b.bodies.size());
    int asleepSeen = 0, wokenSeen = 0;
    std::vector<bool> wasAsleep(a.bodies.size(), false);
    eng::GameObject *extraA = nullptr, *extraB = nullptr;
    for (int step = 0; step < 600; ++step) {
        const float t = float(step) * 0.02f;
        // The pusher waits while everything falls asleep, then sweeps through the row.
        const Vec3 pushAt(t < 4 ? -12.0f : -12.0f + 3.0f * (t - 4), 0.5f, 6);
        for (Scene* s : {&a, &b})
            s->pusher->movePosition(pushAt);
        if (step == 1) {
            // Never deactivating, set on Bullet's body itself (the engine's bodies only get
            // this when kinematic, and those make no islands).
            for (eng::Engine* e : {&engine(), twin.get()}) {
                Scene& s = e == twin.get() ? b : a;
                btCollisionObjectArray& objects = leanOf(*e).getCollisionObjectArray();
                auto* rb = s.restless->getComponent<eng::Rigidbody>();
                for (int i = 0; i < objects.size(); ++i)
                    if (objects[i]->getUserPointer() == rb)
                        objects[i]->forceActivationState(DISABLE_DEACTIVATION);
            }
        }
        for (const Disturbance& d : kDisturbances) {
            if (d.step != step) continue;
            SCOPED_TRACE(d.what);
            ASSERT_TRUE(a.bodies[d.sleeper]->getComponent<eng::Rigidbody>()->isSleeping())
                << "the disturbed body must be asleep before";
            d.apply(engine(), a);
            d.apply(*twin, b);
            wasAsleep.resize(a.bodies.size(), false);
        }
        // A box dropped onto the row later, and taken away again.
        if (step == 380) {
            extraA = &box(engine(), a, "Dropped", Vec3(1, 3, 6.2f), 3);
            extraB = &box(*twin, b, "Dropped", Vec3(1, 3, 6.2f), 3);
        }
        if (step == 520) {
            engine().destroy(extraA);
            twin->destroy(extraB);
            a.bodies.pop_back();
            b.bodies.pop_back();
            wasAsleep.pop_back();
        }
        engine().step(0.02);
        twin->step(0.02);
        for (const Disturbance& d : kDisturbances)
            if (d.step == step)
                EXPECT_FALSE(a.bodies[d.sleeper]->getComponent<eng::Rigidbody>()->isSleeping())
                    << d.what << ": the sleeper is woken";
        for (size_t i = 0; i < a.bodies.size(); ++i) {
            SCOPED_TRACE(a.bodies[i]->name() + " " + std::to_string(i) + " at step " +
                         std::to_string(step));
            const eng::Transform &ta = a.bodies[i]->transform(), &tb = b.bodies[i]->transform();
            const auto &ra = *a.bodies[i]->getComponent<eng::Rigidbody>(),
                       &rb = *b.bodies[i]->getComponent<eng::Rigidbody>();
            ASSERT_TRUE(sameBits(ta.position(), tb.position()));
            ASSERT_TRUE(sameBits(ta.rotation(), tb.rotation()));
            ASSERT_TRUE(sameBits(ra.velocity(), rb.velocity()));
            ASSERT_TRUE(sameBits(ra.angularVelocity(), rb.angularVelocity()));
            ASSERT_EQ(ra.isSleeping(), rb.isSleeping());
            if (ra.isSleeping() && !wasAsleep[i]) ++asleepSeen;
            if (!ra.isSleeping() && wasAsleep[i]) ++wokenSeen;
            wasAsleep[i] = ra.isSleeping();
        }
    }
    EXPECT_GT(leanOf(engine()).leanIslandPasses(), 0u);
    EXPECT_EQ(leanOf(*twin).leanIslandPasses(), 0u);
    // It did what it was built to: bodies fell asleep, were woken and slept again.
    EXPECT_GE(asleepSeen, 8);
    EXPECT_GE(wokenSeen, 5);
    EXPECT_GT(a.bodies[3]->transform().position().x, -7.0f) << "the pusher moved the row";
    EXPECT_FALSE(a.restless->getComponent<eng::Rigidbody>()->isSleeping());
    EXPECT_NEAR(a.restless->transform().position().y, 0.5f, 0.05f) << "it landed on the floor";
}

}  // namespace
