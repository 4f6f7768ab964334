// Bodies, colliders, contact and trigger events, and casts, through the headless engine.
#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data/reflect.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "support/engine_fixture.h"

namespace test {

// Counts the physics callbacks its object receives and keeps the last contact.
class PhysicsRecorder : public eng::Component {
  public:
    std::map<std::string, int> counts;
    std::string lastOther;
    eng::Contact lastContact;
    bool destroyOtherOnBegin = false;
    /// Run inside this object's first begin (a collider leaving the world mid-delivery).
    std::function<void(const eng::Contact&)> onFirstBegin;

    void onContactBegin(const eng::Contact& c) override { note("begin", c); }
    void onContactStay(const eng::Contact& c) override { note("stay", c); }
    void onContactEnd(const eng::Contact& c) override { note("end", c); }
    void onTriggerEnter(eng::Collider& c) override { noteTrigger("enter", c); }
    void onTriggerExit(eng::Collider& c) override { noteTrigger("exit", c); }
    int n(const std::string& k) const { return counts.count(k) ? counts.at(k) : 0; }

  private:
    void note(const char* k, const eng::Contact& c) {
        ++counts[k];
        lastOther = c.otherObject->name();
        lastContact = c;
        if (destroyOtherOnBegin && std::string(k) == "begin") engine().destroy(c.otherObject);
        if (onFirstBegin && std::string(k) == "begin" && counts[k] == 1) onFirstBegin(c);
    }
    void noteTrigger(const char* k, eng::Collider& c) {
        ++counts[k];
        lastOther = c.gameObject().name();
    }
};
REFLECT_FIELDS(PhysicsRecorder)

}  // namespace test

namespace {

using eng::Vec3;
using test::PhysicsRecorder;

const char* kGround = R"({"name": "Ground", "position": [0, -0.5, 0],
    "components": [{"type": "BoxCollider", "size": [100, 1, 100]}, {"type": "PhysicsRecorder"}]})";

class PhysicsWorldTest : public test::EngineFixture {
  protected:
    void load(const std::string& objects) {
        ASSERT_TRUE(loadSceneText(std::string(R"({"objects": [)") + objects + "]}").ok());
    }
    PhysicsRecorder& rec(const std::string& name) {
        return *find(name)->getComponent<PhysicsRecorder>();
    }
    eng::Rigidbody& body(const std::string& name) {
        return *find(name)->getComponent<eng::Rigidbody>();
    }
    void run(double seconds) { stepSeconds(seconds, 0.02); }
};

TEST_F(PhysicsWorldTest, FallsUnderGravityAndRestsOnTheGround) {
    load(std::string(kGround) + R"(, {"name": "Box", "position": [0, 3, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}]})");
    run(0.5);
    // Free fall for half a second: v = g t (Bullet's semi-implicit Euler is exact in v).
    EXPECT_NEAR(body("Box").velocity().y, -9.81f * 0.5f, 0.05f);
    run(3);
    EXPECT_NEAR(find("Box")->transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(body("Box").velocity()), 0.05f);
}

// The world keeps room for a few hundred manifolds and pair algorithms; a scene with more
// pairs than that takes the rest from the heap and behaves the same.
TEST_F(PhysicsWorldTest, MorePairsThanThePoolsHoldAllCollideAndRest) {
    std::string objects = kGround;
    for (int i = 0; i < 800; ++i)
        objects += fmt::format(R"(, {{"name": "Box{}", "position": [{}, 1, {}],
            "components": [{{"type": "Rigidbody", "mass": 10}}, {{"type": "BoxCollider"}}]}})",
                               i, (i % 40) * 2 - 40, (i / 40) * 2 - 20);
    load(objects);
    run(2);
    EXPECT_EQ(rec("Ground").n("begin"), 800);
    int resting = 0;
    for (int i = 0; i < 800; ++i)
        resting += std::abs(find(fmt::format("Box{}", i))->transform().position().y - 0.5f) < 0.02f;
    EXPECT_EQ(resting, 800);
    // Leaving gives every pair back: all end, and a second drop begins them all again.
    for (int i = 0; i < 800; ++i)
        find(fmt::format("Box{}", i))
            ->transform()
            .setPosition({(i % 40) * 2 - 40, 5, (i / 40) * 2 - 20});
    run(0.1);
    EXPECT_EQ(rec("Ground").n("end"), 800);
    run(2);
    EXPECT_EQ(rec("Ground").n("begin"), 1600);
}

TEST_F(PhysicsWorldTest, GravityKinematicAndFreezeFlagsChangeAtRunTime) {
    load(R"({"name": "Part", "position": [0, 10, 0],
        "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider"}]},
      {"name": "Floaty", "position": [5, 10, 0],
        "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]})");
    run(1);
    EXPECT_FLOAT_EQ(find("Part")->transform().position().y, 10.0f);
    EXPECT_FLOAT_EQ(find("Floaty")->transform().position().y, 10.0f);
    // A kinematic body follows its transform.
    find("Part")->transform().setPosition(Vec3(0, 12, 0));
    run(0.1);
    EXPECT_FLOAT_EQ(find("Part")->transform().position().y, 12.0f);
    // The part breaks off: it falls freely from where it is.
    body("Part").isKinematic = false;
    body("Part").useGravity = true;
    body("Floaty").useGravity = true;
    run(1);
    EXPECT_NEAR(find("Part")->transform().position().y, 12.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body("Floaty").velocity().y, -9.81f, 0.05f);

    // Rotation frozen at run time: a spin stops and a torque does not turn the body ...
    eng::Rigidbody& floaty = body("Floaty");
    floaty.useGravity = false;
    floaty.setAngularVelocity(Vec3(0, 3, 0));
    run(0.1);
    ASSERT_GT(glm::length(floaty.angularVelocity()), 2.5f);
    floaty.freezeRotation = true;
    run(0.1);
    const eng::Quat held = find("Floaty")->transform().rotation();
    floaty.addTorque(Vec3(0, 5, 0), eng::ForceMode::Impulse);
    run(0.5);
    EXPECT_LT(glm::length(floaty.angularVelocity()), 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(find("Floaty")->transform().rotation(), held)), 1, 1e-6f);
    // ... and unfrozen (from the next step on) it turns again.
    floaty.freezeRotation = false;
    run(0.02);
    floaty.addTorque(Vec3(0, 5, 0), eng::ForceMode::Impulse);
    run(0.1);
    EXPECT_GT(glm::length(floaty.angularVelocity()), 0.5f);

    // The world's gravity changes at run time too (and is set back for the next test).
    floaty.useGravity = true;
    eng::Physics::setGravity(Vec3(0, -2, 0));
    const float before = floaty.velocity().y;
    run(1);
    const float gained = floaty.velocity().y - before;
    eng::Physics::setGravity(Vec3(0, -9.81f, 0));
    EXPECT_NEAR(gained, -2.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, ForceModesMoveTheBodyAsDocumented) {
    struct Case {
        eng::ForceMode mode;
        float expectedSpeed;  // after one step of 0.02 s with (10, 0, 0) on a 2 kg body
    };
    const Case cases[] = {{eng::ForceMode::Force, 10.0f / 2 * 0.02f},
                          {eng::ForceMode::Acceleration, 10.0f * 0.02f},
                          {eng::ForceMode::Impulse, 10.0f / 2},
                          {eng::ForceMode::VelocityChange, 10.0f}};
    for (const Case& c : cases) {
        restart();
        load(
            R"({"name": "Puck", "components": [{"type": "Rigidbody", "mass": 2, "useGravity": false},
            {"type": "SphereCollider"}]})");
        run(0.02);
        body("Puck").addForce(Vec3(10, 0, 0), c.mode);
        run(0.02);
        EXPECT_NEAR(body("Puck").velocity().x, c.expectedSpeed, 1e-4f) << int(c.mode);
    }
}

TEST_F(PhysicsWorldTest, ChildCollidersJoinTheBodyAboveThemAsOneCompound) {
    load(std::string(kGround) + R"(, {"name": "Dumbbell", "position": [0, 2, 0],
        "components": [{"type": "Rigidbody", "mass": 5}, {"type": "PhysicsRecorder"}],
        "children": [
          {"name": "Left", "position": [-1, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.3}]},
          {"name": "Right", "position": [1, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.3}]}]})");
    run(3);
    // Held up by both ends: the bar stays level at the spheres' radius.
    EXPECT_NEAR(find("Dumbbell")->transform().position().y, 0.3f, 0.02f);
    EXPECT_NEAR(find("Dumbbell/Left")->transform().position().y, 0.3f, 0.02f);
    EXPECT_EQ(find("Dumbbell/Left")->getComponent<eng::Collider>()->attachedRigidbody(),
              &body("Dumbbell"));
    // Contacts reach the body's object, once per touching collider pair.
    EXPECT_EQ(rec("Dumbbell").n("begin"), 2);
    EXPECT_EQ(rec("Ground").n("begin"), 2);
    EXPECT_EQ(rec("Ground").lastOther.size() > 0, true);
}

TEST_F(PhysicsWorldTest, DroppedBoxBeginsOnceStaysAndEndsWhenLifted) {
    load(std::string(kGround) + R"(, {"name": "Box", "position": [0, 1, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]})");
    run(2);
    PhysicsRecorder& box = rec("Box");
    EXPECT_EQ(box.n("begin"), 1);
    EXPECT_EQ(rec("Ground").n("begin"), 1);
    EXPECT_EQ(box.n("end"), 0);
    const int stays = box.n("stay");
    EXPECT_GT(stays, 50);
    run(1);
    EXPECT_EQ(box.n("stay"), stays + 50);  // every step while touching, asleep or not
    EXPECT_EQ(box.lastOther, "Ground");
    ASSERT_FALSE(box.lastContact.points.empty());
    // Seen from the box: the ground pushes up, the point is on the ground's surface.
    EXPECT_NEAR(box.lastContact.points[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(box.lastContact.points[0].point.y, 0.0f, 0.01f);
    EXPECT_NEAR(rec("Ground").lastContact.points[0].normal.y, -1.0f, 1e-3f);
    find("Box")->transform().setPosition(Vec3(0, 5, 0));
    run(0.1);
    EXPECT_EQ(box.n("end"), 1);
    EXPECT_EQ(rec("Ground").n("end"), 1);
    EXPECT_EQ(box.n("begin"), 1);
}

TEST_F(PhysicsWorldTest, SleepingPairsReportTheirOwnPointsWhileOthersMove) {
    // Two boxes fall asleep on the ground; one is then pushed, slides and falls asleep where
    // it stops. Each box's stays keep coming and name its own place, the sleeping one's
    // unchanged, the sliding one's following it.
    load(std::string(kGround) + R"(, {"name": "A", "position": [0, 0.5, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]},
      {"name": "B", "position": [5, 0.5, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]})");
    run(5);
    ASSERT_TRUE(body("A").isSleeping());
    ASSERT_TRUE(body("B").isSleeping());
    PhysicsRecorder &a = rec("A"), &b = rec("B");
    const std::vector<eng::ContactPoint> atRest = a.lastContact.points;
    ASSERT_FALSE(atRest.empty());
    auto sameAsAtRest = [&] {
        if (a.lastContact.points.size() != atRest.size()) return false;
        for (size_t i = 0; i < atRest.size(); ++i)
            if (a.lastContact.points[i].point != atRest[i].point ||
                a.lastContact.points[i].normal != atRest[i].normal ||
                a.lastContact.points[i].impulse != atRest[i].impulse)
                return false;
        return true;
    };
    auto bPointsNearItsPlace = [&](const char* when) {
        const float x = find("B")->transform().position().x;
        ASSERT_FALSE(b.lastContact.points.empty()) << when;
        for (const eng::ContactPoint& p : b.lastContact.points)
            EXPECT_NEAR(p.point.x, x, 0.75f) << when;
    };
    bPointsNearItsPlace("asleep at the start");

    const int aStays = a.n("stay");
    body("B").addForce(Vec3(6, 0, 0), eng::ForceMode::VelocityChange);
    run(0.3);
    ASSERT_GT(find("B")->transform().position().x, 6.0f) << "B slides";
    bPointsNearItsPlace("sliding");
    EXPECT_EQ(a.n("stay"), aStays + 15);
    EXPECT_TRUE(sameAsAtRest());
    run(5);
    ASSERT_TRUE(body("B").isSleeping());
    ASSERT_GT(find("B")->transform().position().x, 7.0f);
    bPointsNearItsPlace("asleep where it stopped");
    EXPECT_EQ(b.n("begin"), 1);
    EXPECT_EQ(b.n("end"), 0);
    EXPECT_EQ(a.n("stay"), aStays + 265);
    EXPECT_TRUE(sameAsAtRest());
    EXPECT_EQ(a.n("end"), 0);
}

TEST_F(PhysicsWorldTest, AListenerAddedToARestingPairHearsItsStays) {
    // Boxes asleep on bare ground, nothing on them hears stays, so the pairs have gone quiet.
    // A listener added later to a box, to the body that holds a child's collider, or to the
    // ground hears the stays from the next step on, as many as a box that listened throughout:
    // with everything asleep, and while a puck slides across the ground elsewhere (the pairs
    // are then gathered afresh every step).
    for (const bool puckSlides : {false, true}) {
        SCOPED_TRACE(puckSlides ? "while a puck slides" : "all asleep");
        load(std::string(R"({"name": "Floor", "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
          {"name": "Box", "position": [0, 0.5, 0],
            "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}]},
          {"name": "Car", "position": [5, 0.5, 0], "components": [{"type": "Rigidbody", "mass": 10}],
            "children": [{"name": "Shell", "position": [0, 0, 0], "components": [{"type": "BoxCollider"}]}]},
          {"name": "Witness", "position": [-5, 0.5, 0],
            "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]})") +
             (puckSlides ? R"(, {"name": "Puck", "position": [-30, 0.49, 20],
            "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false, "freezeRotation": true},
                           {"type": "SphereCollider", "radius": 0.5}]})"
                         : ""));
        auto slide = [&](double seconds) {
            for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) {
                if (puckSlides) body("Puck").setVelocity(Vec3(1, -0.3f, 0));
                stepFrames(1, 0.02);
            }
        };
        slide(3);
        ASSERT_TRUE(body("Box").isSleeping());
        if (puckSlides) ASSERT_FALSE(body("Puck").isSleeping());
        struct Case {
            const char* object;
            int pairs;  // pairs of the object that the puck is not in
        };
        for (const Case& c : {Case{"Box", 1}, Case{"Car", 1}, Case{"Floor", 3}}) {
            SCOPED_TRACE(c.object);
            PhysicsRecorder& r = find(c.object)->addComponent<PhysicsRecorder>();
            const int before = rec("Witness").n("stay");
            slide(0.2);
            const int steps = rec("Witness").n("stay") - before;
            ASSERT_GT(steps, 0);
            EXPECT_EQ(r.n("stay"), steps * (c.pairs + (puckSlides && c.pairs == 3 ? 1 : 0)));
            EXPECT_EQ(r.n("begin"), 0);
        }
    }
}

TEST_F(PhysicsWorldTest, ContactsKeptFromTheLastStepFollowEveryChangeOfTheirBodies) {
    // A box asleep on a bare floor: while nothing about its pair changes, the pair is taken
    // over from the last step. Every change to the box shows in its next stays: the relative
    // velocity of a push, none again once it has come to rest, and the same after the box's
    // body was made again (disabled and enabled, a new mass).
    load(R"({"name": "Floor", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
      {"name": "A", "position": [0, 0.5, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]},
      {"name": "B", "position": [4, 0.5, 0],
        "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}]})");
    run(3);
    ASSERT_TRUE(body("A").isSleeping());
    ASSERT_TRUE(body("B").isSleeping());
    PhysicsRecorder& a = rec("A");
    struct Change {
        const char* what;
        std::function<void()> apply;
        double seconds;
        bool resting;  // the box is asleep again at the end: its stays read no motion
    };
    const Change changes[] = {
        {"nothing", [] {}, 0.2, true},
        {"pushed along the floor", [&] { body("A").setVelocity(Vec3(2, 0, 0)); }, 0.1, false},
        {"come to rest again", [] {}, 6, true},
        {"disabled and enabled, then pushed",
         [&] {
             body("A").setEnabled(false);
             stepFrames(1, 0.02);
             body("A").setEnabled(true);
             stepFrames(1, 0.02);
             body("A").setVelocity(Vec3(0, 0, 2));
         },
         0.1, false},
        {"at rest again", [] {}, 6, true},
        {"a new mass, then pushed",
         [&] {
             body("A").mass = 30;
             stepFrames(1, 0.02);
             body("A").setVelocity(Vec3(-2, 0, 0));
         },
         0.1, false},
        {"at rest once more", [] {}, 6, true},
    };
    for (const Change& ch : changes) {
        SCOPED_TRACE(ch.what);
        ch.apply();
        const int before = a.n("stay");
        run(ch.seconds);
        EXPECT_GT(a.n("stay"), before) << "stays keep coming";
        const Vec3 v = a.lastContact.relativeVelocity;
        const Vec3 own = body("A").velocity();
        if (ch.resting) {
            EXPECT_TRUE(body("A").isSleeping());
            EXPECT_EQ(v, Vec3(0));
        } else {
            EXPECT_FALSE(body("A").isSleeping());
            EXPECT_GT(glm::length(own), 0.5f);
            // Seen from the box against the still floor: about the box's own velocity.
            EXPECT_GT(glm::dot(v, own), 0.5f * glm::dot(own, own));
        }
    }
    EXPECT_TRUE(body("B").isSleeping()) << "the other box slept through it all";
}

TEST_F(PhysicsWorldTest, SlidingAlongAWallAndLeavingEndsOnce) {
    load(R"({"name": "Wall", "position": [0, 0, 0],
        "components": [{"type": "BoxCollider", "size": [1, 4, 6]}, {"type": "PhysicsRecorder"}]},
      {"name": "Puck", "position": [0.95, 0, -2.5],
        "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false, "freezeRotation": true},
                       {"type": "SphereCollider", "radius": 0.5}, {"type": "PhysicsRecorder"}]})");
    // Pressed against the wall (-x) while it slides past it (+z).
    auto* puck = &body("Puck");
    for (int i = 0; i < 150; ++i) {
        puck->setVelocity(Vec3(-0.5f, 0, 3));
        stepFrames(1, 0.02);
    }
    EXPECT_GT(find("Puck")->transform().position().z, 3.5f);
    EXPECT_EQ(rec("Puck").n("begin"), 1);
    EXPECT_EQ(rec("Puck").n("end"), 1);
    EXPECT_EQ(rec("Wall").n("begin"), 1);
    EXPECT_EQ(rec("Wall").n("end"), 1);
    EXPECT_GT(rec("Wall").n("stay"), 20);
}

TEST_F(PhysicsWorldTest, PucksCrossingARowOfTilesBeginAndEndEachTileOnce) {
    // Two pucks pressed onto a row of ten tiles slide across it in opposite directions, so
    // the pairs come and go, change places in Bullet's list and pass each other in order
    // while their number often stays the same from one step to the next. Each puck begins
    // and ends each tile it crosses once.
    std::string objects;
    for (int i = 0; i < 10; ++i)
        objects += "{\"name\": \"Tile" + std::to_string(i) + "\", \"position\": [" +
                   std::to_string(i) + R"(.5, -0.5, 0], "components": [{"type": "BoxCollider",
                   "size": [1, 1, 4]}, {"type": "PhysicsRecorder"}]}, )";
    load(objects + R"({"name": "East", "position": [0.6, 0.49, -1],
        "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false, "freezeRotation": true},
                       {"type": "SphereCollider", "radius": 0.5}, {"type": "PhysicsRecorder"}]},
      {"name": "West", "position": [9.4, 0.49, 1],
        "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false, "freezeRotation": true},
                       {"type": "SphereCollider", "radius": 0.5}, {"type": "PhysicsRecorder"}]})");
    for (int i = 0; i < 150; ++i) {
        body("East").setVelocity(Vec3(3, -0.3f, 0));
        body("West").setVelocity(Vec3(-3, -0.3f, 0));
        stepFrames(1, 0.02);
    }
    ASSERT_GT(find("East")->transform().position().x, 9.2f);
    ASSERT_LT(find("West")->transform().position().x, 0.8f);
    for (const char* puck : {"East", "West"}) {
        SCOPED_TRACE(puck);
        EXPECT_EQ(rec(puck).n("begin"), 10);
        EXPECT_EQ(rec(puck).n("end"), 9);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const PhysicsRecorder& tile = rec("Tile" + std::to_string(i));
        EXPECT_EQ(tile.n("begin"), 2);
        EXPECT_EQ(tile.n("end"), i == 0 || i == 9 ? 1 : 2);
    }
}

TEST_F(PhysicsWorldTest, PassingThroughATriggerEntersAndExitsOnce) {
    load(
        R"({"name": "Gate", "components": [{"type": "BoxCollider", "size": [4, 4, 1], "isTrigger": true},
                                             {"type": "PhysicsRecorder"}]},
      {"name": "Wall", "position": [0, 0, 1.5], "components": [{"type": "BoxCollider", "size": [10, 10, 0.2]}]},
      {"name": "Ball", "position": [0, 0, -5],
        "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.25},
                       {"type": "PhysicsRecorder"}]})");
    body("Ball").setVelocity(Vec3(0, 0, 5));
    run(0.6);
    EXPECT_EQ(rec("Gate").n("enter"), 0);
    run(0.5);
    EXPECT_EQ(rec("Gate").n("enter"), 1);
    EXPECT_EQ(rec("Ball").n("enter"), 1);
    EXPECT_EQ(rec("Gate").lastOther, "Ball");
    EXPECT_EQ(rec("Ball").lastOther, "Gate");
    EXPECT_EQ(rec("Ball").n("begin"), 0);      // a trigger pushes nothing and is no contact
    body("Ball").setVelocity(Vec3(0, 0, -5));  // back out, away from the wall
    run(1);
    EXPECT_EQ(rec("Gate").n("enter"), 1);
    EXPECT_EQ(rec("Gate").n("exit"), 1);
    EXPECT_EQ(rec("Ball").n("exit"), 1);
    // A static trigger never reports the static wall it overlaps... it does not overlap it;
    // a static trigger and a static collider never pair at all.
    EXPECT_EQ(rec("Gate").n("stay"), 0);
}

TEST_F(PhysicsWorldTest, LeavingTheWorldEndsPairsForTheOtherSideOnly) {
    // What the README promises: a collider that is disabled, deactivated or destroyed
    // while touching ends its pairs at once; the side that stays hears onContactEnd /
    // onTriggerExit; the leaving side hears nothing more.
    struct Case {
        const char* how;
    };
    for (const char* how : {"destroy", "deactivate", "disable"}) {
        restart();
        load(std::string(kGround) + R"(, {"name": "Box", "position": [0, 0.5, 0],
            "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]},
          {"name": "Zone", "position": [0, 0.5, 0],
            "components": [{"type": "BoxCollider", "size": [3, 3, 3], "isTrigger": true}, {"type": "PhysicsRecorder"}]})");
        run(0.5);
        ASSERT_EQ(rec("Ground").n("begin"), 1) << how;
        ASSERT_EQ(rec("Zone").n("enter"), 1) << how;
        PhysicsRecorder* box = &rec("Box");
        const int boxEnds = box->n("end");
        eng::GameObject* obj = find("Box");
        if (std::string(how) == "destroy")
            engine().destroy(obj);
        else if (std::string(how) == "deactivate")
            obj->setActive(false);
        else
            obj->getComponent<eng::Collider>()->setEnabled(false);
        run(0.2);
        EXPECT_EQ(rec("Ground").n("end"), 1) << how;
        EXPECT_EQ(rec("Zone").n("exit"), 1) << how;
        EXPECT_EQ(rec("Zone").lastOther, "Box") << how;
        if (std::string(how) != "destroy") {
            EXPECT_EQ(box->n("end"), boxEnds) << how;
        }
        run(0.5);
        EXPECT_EQ(rec("Ground").n("end"), 1) << how;
        EXPECT_EQ(rec("Zone").n("exit"), 1) << how;
    }
}

TEST_F(PhysicsWorldTest, ObjectDestroyedByACallbackNeverHearsAgain) {
    load(std::string(kGround) + R"(, {"name": "Box", "position": [0, 0.6, 0],
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]})");
    rec("Ground").destroyOtherOnBegin = true;
    run(1);
    EXPECT_EQ(find("Box"), nullptr);
    EXPECT_EQ(rec("Ground").n("begin"), 1);
    EXPECT_EQ(rec("Ground").n("end"), 1);
    EXPECT_EQ(rec("Ground").n("stay"), 0);  // the step of the begin was the last for the box
    EXPECT_EQ(engine().system<eng::PhysicsWorld>()->touchingPairCount(), 0u);
}

TEST_F(PhysicsWorldTest, PairsBeginAndEndAtTheTouchDistanceNotAtBulletsThreshold) {
    // Bullet keeps a manifold point until the bodies are 2 cm apart; a pair counts as
    // touching only within 2 mm. A weightless body drifts onto a tilted slab and away
    // again at a millimetre a step, along the slab's normal; the gap at its begin and at
    // its end tells the rule.
    const struct {
        const char* shape;
        const char* collider;
    } cases[] = {{"ball", R"({"type": "SphereCollider", "radius": 0.5})"},
                 {"box", R"({"type": "BoxCollider"})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        restart();
        load(R"({"name": "Slab", "rotation": [0, 0, 20], "position": [0, -0.5, 0],
                 "components": [{"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "PhysicsRecorder"}]},
               {"name": "Body", "rotation": [0, 0, 20],
                 "components": [{"type": "Rigidbody", "useGravity": false, "freezeRotation": true},
                           )" + std::string(c.collider) + R"(, {"type": "PhysicsRecorder"}]})");
        const Vec3 up = find("Slab")->transform().up();
        const Vec3 top = find("Slab")->transform().position() + up * 0.5f;
        find("Body")->transform().setPosition(top + up * (0.5f + 0.0125f));
        PhysicsRecorder& r = rec("Body");
        auto gap = [&] { return glm::dot(find("Body")->transform().position() - top, up) - 0.5f; };
        auto drift = [&](float speed, const char* until) {
            const int before = r.n(until);
            for (int i = 0; i < 60 && r.n(until) == before; ++i) {
                body("Body").setVelocity(up * speed);
                stepFrames(1, 0.02);
            }
            return r.n(until) > before ? gap() : 1.0f;
        };
        const float firstBegin = drift(-0.05f, "begin");
        EXPECT_LT(firstBegin, 0.0015f);
        for (int i = 0; i < 5; ++i) {
            body("Body").setVelocity(Vec3(0));
            stepFrames(1, 0.02);
        }
        ASSERT_EQ(r.n("end"), 0) << "resting within a hair of the slab stays touching";
        // Away: the pair ends a step past 2 mm, long before Bullet lets go of its point.
        const float atEnd = drift(0.05f, "end");
        EXPECT_GT(atEnd, 0.002f);
        EXPECT_LT(atEnd, 0.0045f);
        EXPECT_EQ(rec("Slab").n("end"), 1);
        // Back again from 7 mm, through Bullet's kept point: it begins within 2 mm.
        for (int i = 0; i < 3; ++i) {
            body("Body").setVelocity(up * 0.05f);
            stepFrames(1, 0.02);
        }
        const float atBegin = drift(-0.05f, "begin");
        EXPECT_GT(atBegin, 0.0f) << "from the kept point, before the bodies meet";
        EXPECT_LT(atBegin, 0.0015f);
        EXPECT_EQ(r.n("begin"), 2);
        EXPECT_EQ(rec("Slab").n("begin"), 2);
    }
}

TEST_F(PhysicsWorldTest, AColliderLeavingInsideAContactCallbackEndsItsPairsOnce) {
    // The box's own begin takes a collider out of the world at once (not at the end of the
    // frame as a destroy does): its own or the ground's, by disabling it or its object. The
    // side that stays hears the end once; the side that left hears nothing more; nothing
    // stays touching; back in the world, the pair begins again.
    const struct {
        const char* how;
        bool own;
        bool wholeObject;
    } cases[] = {{"disable own collider", true, false},
                 {"deactivate own object", true, true},
                 {"disable the ground's collider", false, false},
                 {"deactivate the ground", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        restart();
        load(std::string(kGround) + R"(, {"name": "Box", "position": [0, 0.499, 0],
            "components": [{"type": "Rigidbody", "useGravity": false, "freezeRotation": true},
                           {"type": "BoxCollider"}, {"type": "PhysicsRecorder"}]})");
        eng::GameObject* leaving = c.own ? find("Box") : find("Ground");
        eng::GameObject* staying = c.own ? find("Ground") : find("Box");
        auto setIn = [&](bool in) {
            if (c.wholeObject)
                leaving->setActive(in);
            else
                leaving->getComponent<eng::Collider>()->setEnabled(in);
        };
        rec("Box").onFirstBegin = [&](const eng::Contact&) { setIn(false); };
        PhysicsRecorder& stays = *staying->getComponent<PhysicsRecorder>();
        PhysicsRecorder& leaves = *leaving->getComponent<PhysicsRecorder>();
        run(0.2);
        EXPECT_EQ(stays.n("begin"), 1);
        EXPECT_EQ(stays.n("end"), 1);
        EXPECT_EQ(stays.n("stay"), 0);
        EXPECT_LE(leaves.n("begin"), 1);
        EXPECT_EQ(leaves.n("end"), 0);
        EXPECT_EQ(leaves.n("stay"), 0);
        EXPECT_EQ(engine().system<eng::PhysicsWorld>()->touchingPairCount(), 0u);
        setIn(true);
        find("Box")->transform().setPosition(Vec3(0, 0.499f, 0));
        run(0.1);
        EXPECT_EQ(stays.n("begin"), 2);
        EXPECT_EQ(stays.n("end"), 1);
        EXPECT_EQ(engine().system<eng::PhysicsWorld>()->touchingPairCount(), 1u);
        // Out and back between two steps: the end was heard, so the touch begins anew.
        setIn(false);
        EXPECT_EQ(stays.n("end"), 2);
        setIn(true);
        run(0.02);
        EXPECT_EQ(stays.n("begin"), 3);
        EXPECT_EQ(engine().system<eng::PhysicsWorld>()->touchingPairCount(), 1u);
    }
}

TEST_F(PhysicsWorldTest, ALayerChangedAtRunTimeTakesEffectInTheNextCast) {
    load(R"({"name": "Block", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
           {"name": "Wall", "position": [0, 0, 9], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]})");
    run(0.02);
    const int notLayer5 = ~(1 << 5);
    auto first = [&](int mask) {
        eng::RaycastHit hit;
        if (!eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, mask)) return std::string("-");
        return hit.gameObject()->name();
    };
    auto swept = [&](int mask) {
        eng::RaycastHit hit;
        if (!eng::Physics::sphereCast(Vec3(0), 0.2f, Vec3(0, 0, 1), hit, 100, mask))
            return std::string("-");
        return hit.gameObject()->name();
    };
    EXPECT_EQ(first(notLayer5), "Block");
    find("Block")->setLayer(5);  // no physics step in between
    EXPECT_EQ(first(notLayer5), "Wall");
    EXPECT_EQ(swept(notLayer5), "Wall");
    EXPECT_EQ(eng::Physics::raycastAll(Vec3(0), Vec3(0, 0, 1), 100, notLayer5).size(), 1u);
    EXPECT_EQ(first(1 << 5), "Block");
    find("Wall")->setLayer(5);
    EXPECT_EQ(first(notLayer5), "-");
    run(0.02);
    find("Block")->setLayer(0);
    EXPECT_EQ(first(notLayer5), "Block");
    EXPECT_EQ(swept(1 << 5), "Wall");
}

TEST_F(PhysicsWorldTest, RaysAndLinesReportPointNormalDistanceAndCollider) {
    load(R"({"name": "Block", "position": [0, 0, 5], "layer": 3,
        "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"name": "Zone", "position": [0, 0, 2], "components": [{"type": "SphereCollider", "isTrigger": true}]},
      {"name": "Mover", "position": [0, 0, 10], "components": [{"type": "Rigidbody", "useGravity": false}],
        "children": [{"name": "Shell", "position": [0, 0, 0], "components": [{"type": "BoxCollider"}]}]})");
    eng::RaycastHit hit;
    // Triggers hit by default, ignored on request.
    ASSERT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject()->name(), "Zone");
    EXPECT_TRUE(hit.isTrigger);
    ASSERT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 2), hit, 100, eng::Physics::kAllLayers,
                                      eng::QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Block");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Too short; masked out by layer: the ray goes on to the compound child behind.
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 3.9f, eng::Physics::kAllLayers,
                                       eng::QueryTriggers::Ignore));
    ASSERT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, ~(1 << 3),
                                      eng::QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Shell");
    EXPECT_EQ(hit.rigidbody, find("Mover")->getComponent<eng::Rigidbody>());
    ASSERT_TRUE(eng::Physics::linecast(Vec3(0, 0, 20), Vec3(0, 0, 0), hit, eng::Physics::kAllLayers,
                                       eng::QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Shell");
    EXPECT_NEAR(hit.point.z, 10.5f, 1e-3f);
    EXPECT_EQ(eng::Physics::raycastAll(Vec3(0), Vec3(0, 0, 1)).size(), 3u);
    // Bad input casts nothing.
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0), Vec3(0), hit));
    EXPECT_FALSE(eng::Physics::raycast(Vec3(NAN), Vec3(0, 0, 1), hit));
    EXPECT_FALSE(eng::Physics::sphereCast(Vec3(0), -1, Vec3(0, 0, 1), hit));
}

TEST_F(PhysicsWorldTest, SphereCastStopsAtTheFirstSurfaceItTouches) {
    load(
        R"({"name": "Block", "position": [0.8, 0, 5], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})");
    eng::RaycastHit hit;
    // A thin ray passes beside the block; a fat sphere catches its edge.
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 10));
    ASSERT_TRUE(eng::Physics::sphereCast(Vec3(0), 0.5f, Vec3(0, 0, 1), hit, 10));
    EXPECT_EQ(hit.gameObject()->name(), "Block");
    EXPECT_GT(hit.distance, 4.0f);
    EXPECT_LT(hit.distance, 4.6f);
}

TEST_F(PhysicsWorldTest, MovedAndScaledStaticCollidersUpdateTheWorld) {
    load(R"({"name": "Post", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]})");
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    find("Post")->transform().setPosition(Vec3(0, 0, 8));
    run(0.02);
    ASSERT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    find("Post")->transform().setLocalScale(Vec3(1, 1, 3));
    run(0.02);
    ASSERT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    eng::GameObject* post = find("Post");
    post->setActive(false);
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    post->setActive(true);
    EXPECT_TRUE(eng::Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
}

TEST_F(PhysicsWorldTest, CollidersThatLeaveAndComeBackKeepTheWorldInStep) {
    // Ten posts in a row along x and a body of three boxes. Posts leave and come back in
    // several frames; each post still listed must follow its object when moved, each gone
    // one must be gone, and a compound's hits name the collider that was hit.
    std::string objects = R"({"name": "Bar", "position": [0, 0, -5],
        "components": [{"type": "Rigidbody", "isKinematic": true}],
        "children": [
          {"name": "Left", "position": [-2, 0, 0], "components": [{"type": "BoxCollider"}]},
          {"name": "Mid", "position": [0, 0, 0], "components": [{"type": "BoxCollider"}]},
          {"name": "Right", "position": [2, 0, 0], "components": [{"type": "BoxCollider"}]}]})";
    for (int i = 0; i < 10; ++i)
        objects += R"(, {"name": "Post)" + std::to_string(i) + R"(", "position": [)" +
                   std::to_string(i * 3) + R"(, 0, 5], "components": [{"type": "BoxCollider"}]})";
    load(objects);
    auto post = [&](int i) { return find("Post" + std::to_string(i)); };
    // Distance of the first hit straight ahead (+z) of post i's column, or -1.
    auto ahead = [&](int i) {
        eng::RaycastHit hit;
        if (!eng::Physics::raycast(Vec3(float(i * 3), 0, 0), Vec3(0, 0, 1), hit)) return -1.0f;
        EXPECT_EQ(hit.gameObject(), post(i));
        return hit.distance;
    };
    const struct {
        std::vector<int> leave, comeBack;
    } rounds[] = {{{1, 3, 5}, {}}, {{7}, {3}}, {{3, 0}, {1, 7}}, {{9, 8, 2}, {0, 5}}};
    std::set<int> gone;
    float z = 5;
    for (const auto& r : rounds) {
        for (int i : r.leave) post(i)->getComponent<eng::Collider>()->setEnabled(false), gone.insert(i);
        for (int i : r.comeBack) post(i)->getComponent<eng::Collider>()->setEnabled(true), gone.erase(i);
        run(0.02);
        z += 1;
        for (int i = 0; i < 10; ++i) post(i)->transform().setPosition(Vec3(float(i * 3), 0, z));
        run(0.02);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(ahead(i), gone.count(i) ? -1.0f : z - 0.5f, 1e-3f) << "post " << i;
    }
    find("Bar/Mid")->getComponent<eng::Collider>()->setEnabled(false);
    run(0.02);
    for (const char* name : {"Left", "Right"}) {
        const float x = find(std::string("Bar/") + name)->transform().position().x;
        eng::RaycastHit hit;
        ASSERT_TRUE(eng::Physics::raycast(Vec3(x, 0, 0), Vec3(0, 0, -1), hit)) << name;
        EXPECT_EQ(hit.gameObject()->name(), name);
    }
    eng::RaycastHit hit;
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, -1), hit));
    // Leaving the scene with gaps in the list.
    for (int i : {4, 6}) engine().destroy(post(i));
    run(0.02);
    EXPECT_EQ(post(4), nullptr);
}

// A mesh source as a renderer provides it: a mesh collider without a mesh takes this one.
class TestMeshSource : public eng::Component, public eng::MeshSource {
  public:
    std::shared_ptr<const eng::MeshData> meshData() const override {
        auto m = std::make_shared<eng::MeshData>();
        m->positions = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
        m->indices = {0, 2, 1, 1, 2, 3};
        return m;
    }
};

TEST_F(PhysicsWorldTest, MeshCollidersTakeTheirObjectsMeshAndRefuseBadMeshes) {
    eng::GameObject& floor = engine().createObject("Floor");
    floor.addComponent<TestMeshSource>();
    floor.addComponent<eng::MeshCollider>();
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::raycast(Vec3(1, 3, 1), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // An index past the end: a warning, no shape, no crash.
    auto bad = std::make_shared<eng::MeshData>();
    bad->positions = {{0, 0, 0}, {1, 0, 0}};
    bad->indices = {0, 1, 7};
    eng::GameObject& broken = engine().createObject("Broken");
    broken.transform().setPosition(Vec3(20, 0, 0));
    broken.addComponent<eng::MeshCollider>().setMesh(bad);
    run(0.02);
    EXPECT_TRUE(logs().contains("an index past the last point"));
    EXPECT_FALSE(eng::Physics::raycast(Vec3(20.5f, 3, 0), Vec3(0, -1, 0), hit));
    // A convex mesh works inside a moving body.
    load(
        R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
      {"name": "Rock", "position": [0, 2, 0], "components": [{"type": "Rigidbody"}]})");
    auto rock = std::make_shared<eng::MeshData>();
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                rock->positions.push_back({x, y, z});
    auto& mc = find("Rock")->addComponent<eng::MeshCollider>();
    mc.convex = true;
    mc.setMesh(rock);
    run(3);
    EXPECT_NEAR(find("Rock")->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsWorldTest, CentreOfMassDecidesHowABodyBalances) {
    // A long bar on a narrow post tips towards its heavy end.
    load(
        R"({"name": "Post", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "size": [0.1, 1, 0.1]}]},
      {"name": "Bar", "position": [0, 1.1, 0], "components": [{"type": "Rigidbody", "centerOfMass": [0.8, 0, 0]},
                                                          {"type": "BoxCollider", "size": [3, 0.2, 0.3]}]})");
    EXPECT_NEAR(body("Bar").worldCenterOfMass().x, 0.8f, 1e-4f);
    run(2);
    EXPECT_LT(find("Bar")->transform().position().y, 0.9f);
    EXPECT_GT(find("Bar")->transform().position().x, 0.2f);
}

TEST_F(PhysicsWorldTest, SleepingBodiesWakeWhenPushed) {
    load(std::string(kGround) + R"(, {"name": "Box", "position": [0, 0.5, 0],
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
    run(5);
    EXPECT_TRUE(body("Box").isSleeping());
    body("Box").addForce(Vec3(0, 0, 5), eng::ForceMode::VelocityChange);
    EXPECT_FALSE(body("Box").isSleeping());
    run(0.2);
    EXPECT_GT(find("Box")->transform().position().z, 0.3f);
}

TEST_F(PhysicsWorldTest, RaysHitBoxesExactly) {
    // A large ground box, a tilted slab and a box that is one part of a moving body: rays
    // far from their centres come back with the exact face, point and normal.
    load(R"({"name": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [1400, 1, 1400]}]},
           {"name": "Slab", "position": [300, 1, 300], "rotation": [0, 0, 20],
             "components": [{"type": "BoxCollider", "size": [40, 0.5, 40]}]},
           {"name": "Cart", "position": [-200, 2, 0], "components": [{"type": "Rigidbody", "isKinematic": true},
             {"type": "BoxCollider", "size": [2, 1, 4], "center": [0, 0, 0]},
             {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 1, 0]}]})");
    run(0.02);
    const eng::Vec3 slabUp = find("Slab")->transform().up();
    struct Case {
        const char* what;
        Vec3 from;
        const char* object;
        Vec3 point, normal;
    } cases[] = {
        {"ground near a corner", {-690, 5, 655.5f}, "Ground", {-690, 0, 655.5f}, {0, 1, 0}},
        {"ground far from the centre",
         {512.25f, 3, -333.5f},
         "Ground",
         {512.25f, 0, -333.5f},
         {0, 1, 0}},
        {"tilted slab", {300, 10, 300}, "Slab", {300, 1 + 0.25f / slabUp.y, 300}, slabUp},
        {"lower part of a body", {-200.9f, 10, 1.9f}, "Cart", {-200.9f, 2.5f, 1.9f}, {0, 1, 0}},
        {"upper part of a body", {-200, 10, 0}, "Cart", {-200, 3.5f, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RaycastHit hit;
        ASSERT_TRUE(eng::Physics::raycast(c.from, Vec3(0, -1, 0), hit));
        EXPECT_EQ(hit.gameObject()->name(), c.object);
        EXPECT_NEAR(glm::distance(hit.point, c.point), 0, 1e-4f);
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, 1e-5f);
        EXPECT_NEAR(hit.distance, c.from.y - c.point.y, 1e-4f);
    }
    // The body's parts are told apart.
    eng::RaycastHit top;
    ASSERT_TRUE(eng::Physics::raycast(Vec3(-200, 10, 0), Vec3(0, -1, 0), top));
    EXPECT_EQ(top.collider, find("Cart")->getComponents<eng::BoxCollider>().at(1));
    // A ray that starts inside a box does not hit it, and a ray that stops short misses.
    eng::RaycastHit hit;
    EXPECT_FALSE(eng::Physics::raycast(Vec3(-200, 2, 0), Vec3(1, 0, 0), hit, 0.5f));
    EXPECT_FALSE(eng::Physics::raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit, 4.9f));
}

TEST_F(PhysicsWorldTest, FastBodiesDoNotPassThroughThinWalls) {
    // 300 km/h is 1.7 m a step: more than the wall is thick or the brick is long. The sled
    // is longer than a step, but without a sweep its nose would end up deep in the wall.
    load(std::string(kGround) + R"(,
           {"name": "Wall", "position": [0, 2, 21], "components": [{"type": "BoxCollider", "size": [20, 4, 0.2]}]},
           {"name": "Brick", "position": [-3, 1, 0], "components": [{"type": "Rigidbody", "useGravity": false},
             {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}]},
           {"name": "Sled", "position": [3, 1, 0], "components": [{"type": "Rigidbody", "useGravity": false},
             {"type": "BoxCollider", "size": [1.6, 0.5, 3.8]}, {"type": "BoxCollider", "size": [1.2, 0.4, 1.5], "center": [0, 0.45, 0]}]})");
    const struct {
        const char* name;
        float halfLength;
    } cases[] = {{"Brick", 0.2f}, {"Sled", 1.9f}};
    for (const auto& c : cases)
        body(c.name).setVelocity(Vec3(0, 0, 300 / 3.6f));
    float deepest[2] = {-1e9f, -1e9f};
    for (int i = 0; i < 50; ++i) {
        stepFrames(1, 0.02);
        for (int k = 0; k < 2; ++k)
            deepest[k] = std::max(deepest[k], find(cases[k].name)->transform().position().z +
                                                  cases[k].halfLength - 20.9f);
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_LT(deepest[k], 0.1f) << "into the wall";
        EXPECT_LT(find(cases[k].name)->transform().position().z, 20.9f) << "through the wall";
        EXPECT_LT(body(cases[k].name).velocity().z, 1);
    }
}

TEST_F(PhysicsWorldTest, DrawnPosesMoveEvenlyAtAnyFrameRate) {
    // 50 physics steps a second; a body gliding at 10 m/s. Whatever the frame rate, the
    // drawn pose (and what hangs below it) advances the same distance every frame, while
    // the physics pose moves in whole steps of 0.2 m.
    for (int fps : {30, 60, 120, 144}) {
        SCOPED_TRACE(fps);
        load(R"({"name": "Glider", "components": [{"type": "Rigidbody", "useGravity": false},
                   {"type": "BoxCollider"}],
                 "children": [{"name": "Lamp", "position": [0, 1, 0.5]}]})");
        eng::GameObject* glider = find("Glider");
        eng::Transform& lamp = find("Glider/Lamp")->transform();
        body("Glider").setVelocity(Vec3(0, 0, 10));
        const double frame = 1.0 / fps;
        for (int i = 0; i < fps / 2; ++i)
            stepFrames(1, frame);
        float last = glider->transform().drawPosition().z;
        int framesWithoutStep = 0;
        float lastPhysics = glider->transform().position().z;
        for (int i = 0; i < fps; ++i) {
            stepFrames(1, frame);
            const eng::Transform& t = glider->transform();
            EXPECT_NEAR(t.drawPosition().z - last, 10 * frame, 1e-3) << "frame " << i;
            last = t.drawPosition().z;
            // Behind the physics pose by less than a step; physics moves in whole steps.
            EXPECT_LE(t.position().z - last, 0.2f + 1e-4f);
            EXPECT_GE(t.position().z - last, -1e-4f);
            const float steps = (t.position().z - lastPhysics) / 0.2f;
            EXPECT_NEAR(steps, std::round(steps), 1e-3);
            if (t.position().z == lastPhysics) ++framesWithoutStep;
            lastPhysics = t.position().z;
            EXPECT_NEAR(glm::distance(lamp.drawPosition(), t.drawPosition() + Vec3(0, 1, 0.5f)), 0,
                        1e-4f);
            EXPECT_NEAR(glm::distance(Vec3(lamp.drawMatrix()[3]), lamp.drawPosition()), 0, 1e-4f);
        }
        if (fps > 50) {
            EXPECT_GT(framesWithoutStep, 0) << "some frames run no physics step";
        }
        // Moved from code: drawn where it is at once, children too.
        glider->transform().setPosition(Vec3(5, 0, 0));
        EXPECT_EQ(glider->transform().drawPosition(), Vec3(5, 0, 0));
        EXPECT_EQ(lamp.drawPosition(), lamp.position());
    }
}

TEST_F(PhysicsWorldTest, BadFieldValuesAreReportedNotFatal) {
    load(
        R"({"name": "Ghost", "components": [{"type": "Rigidbody", "mass": -3}, {"type": "BoxCollider", "size": [0, 1, 1]},
                                              {"type": "CapsuleCollider", "direction": 7}]})");
    run(0.5);
    EXPECT_TRUE(logs().contains("has mass -3"));
    EXPECT_TRUE(logs().contains("empty or invalid size"));
    EXPECT_TRUE(logs().contains("has direction 7"));
    EXPECT_LT(find("Ghost")->transform().position().y, -1.0f);  // still a body: it falls
    eng::Physics::setGravity(Vec3(NAN));
    EXPECT_EQ(eng::Physics::gravity(), Vec3(0, -9.81f, 0));
}

}  // namespace
