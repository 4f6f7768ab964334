// Transform maths and the game's coordinate conventions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "support/engine_fixture.h"

namespace {

// Compares each component within the tolerance, since rotations through sines and cosines rarely
// give exact zeros and ones.
void expectVec(const eng::Vec3& a, const eng::Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct EulerCase {
    eng::Vec3 euler;
    eng::Vec3 forward;  // where local forward ends up
    eng::Vec3 up;
};

class Conventions : public ::testing::TestWithParam<EulerCase> {};

TEST_P(Conventions, EulerAnglesTurnClockwiseLookingAlongTheAxis) {
    const auto c = GetParam();
    // Turning only forward and up is enough to pin the whole rotation, because the third axis
    // follows from these two.
    const eng::Quat q = eng::eulerToQuat(c.euler);
    expectVec(q * eng::kForward, c.forward);
    expectVec(q * eng::kUp, c.up);
}

// The last row fixes the order. Pitching by 30 takes forward to (0, -0.5, 0.866), and the yaw of
// 90 then turns its z part to +x, giving (0.866, -0.5, 0). Yawing first would give another result.
INSTANTIATE_TEST_SUITE_P(
    Table, Conventions,
    ::testing::Values(EulerCase{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   // yaw right
                      EulerCase{{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // pitch: nose down
                      EulerCase{{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // roll: top to the left
                      EulerCase{{0, 0, -90}, {0, 0, 1}, {1, 0, 0}},  // roll the other way
                      EulerCase{
                          {30, 90, 0}, {0.866f, -0.5f, 0}, {0.5f, 0.866f, 0}}));  // z, x, then y

TEST(Euler, ReadBackIsInZeroTo360AndRoundTrips) {
    const eng::Vec3 cases[] = {
        {10, 20, 30}, {-10, -20, -30}, {350, 5, 181}, {89, 0, 0}, {0, 359.5f, 0}};
    for (const auto& e : cases) {
        // Angles may come back as other numbers for the same rotation: -10 returns as 350, for
        // example. So only their range is checked directly, and the rotation is compared below.
        const eng::Vec3 back = eng::quatToEuler(eng::eulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        const eng::Quat a = eng::eulerToQuat(e), b = eng::eulerToQuat(back);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1;
        // the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

class Transforms : public test::EngineFixture {};

TEST_F(Transforms, HierarchyComposesAndReparentingKeepsTheWorldPose) {
    auto& parent = engine().createObject("P");
    auto& child = engine().createObject("C", &parent.transform());
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // Forward 1 m in the parent's frame: scaled by 2 and turned to +x.
    expectVec(child.transform().position(), {12, 0, 0});
    expectVec(child.transform().forward(), {1, 0, 0});
    expectVec(child.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 0});
    // Undoes the parent's pose step by step: (12, 0, 0) less the position is (2, 0, 0), turned
    // back is (0, 0, 2), and divided by the scale of 2 is (0, 0, 1).
    expectVec(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    const auto before = child.transform().position();
    // The version is read from the child although only the parent moves next: anyone caching the
    // child's world pose by version must notice a change higher up.
    const auto versionBefore = child.transform().version();
    parent.transform().translate({0, 5, 0}, true);
    EXPECT_GT(child.transform().version(), versionBefore)
        << "a parent's move changes the child's world pose";
    // By default the world pose is kept, so the child's local scale has to take over the factor of
    // 2 that came from the parent.
    child.transform().setParent(nullptr);
    expectVec(child.transform().position(), before + eng::Vec3(0, 5, 0));
    expectVec(child.transform().lossyScale(), {2, 2, 2});
}

// The world matrix is the parent's times the local pose's, bit for bit, after every kind of
// change to either: the local pose's matrix is kept between changes of the pose.
TEST_F(Transforms, TheWorldMatrixFollowsEveryChangeOfTheLocalPose) {
    using T = eng::Transform;
    struct Case {
        const char* name;
        // Each change gets both transforms, because a move of the parent must reach the child's
        // world matrix as well.
        std::function<void(T& parent, T& child)> change;
    };
    const std::vector<Case> cases{
        {"local position", [](T&, T& c) { c.setLocalPosition({-0.0f, 3, -2.5f}); }},
        {"local rotation", [](T&, T& c) { c.setLocalEulerAngles({10, -40, 5}); }},
        {"local scale", [](T&, T& c) { c.setLocalScale({-1, 0.5f, 2}); }},
        {"world position", [](T&, T& c) { c.setPosition({4, 1, 9}); }},
        {"world rotation", [](T&, T& c) { c.setRotation(eng::eulerToQuat({0, 33, 0})); }},
        {"both at once", [](T&, T& c) { c.setPositionAndRotation({1, 2, 3}, eng::eulerToQuat({5, 0, 0})); }},
        {"moved along", [](T&, T& c) { c.translate({0, 0, 1}); }},
        {"turned", [](T&, T& c) { c.rotate({0, 15, 0}); }},
        {"turned to look", [](T&, T& c) { c.lookAt({20, 0, 0}); }},
        {"parent moved", [](T& p, T&) { p.setLocalPosition({7, 0, -1}); }},
        {"parent scaled", [](T& p, T&) { p.setLocalScale({3, 3, 3}); }},
        {"re-parented keeping the world pose", [](T& p, T& c) {
             // Going to no parent and back rewrites the local pose twice, and each time the kept
             // local matrix has to follow.
             c.setParent(nullptr);
             c.setParent(&p);
         }},
        {"re-parented keeping the local pose", [](T& p, T& c) {
             // With false the local values stay as they are and the world pose changes with the
             // parent instead.
             c.setParent(nullptr, false);
             c.setParent(&p, false);
         }},
    };
    auto& parent = engine().createObject("P").transform();
    auto& child = engine().createObject("C", &parent).transform();
    parent.setPositionAndRotation({10, 0, 0}, eng::eulerToQuat({0, 90, 0}));
    parent.setLocalScale({2, 2, 2});
    // The cases build on each other: each starts from the pose the one before it left, so their
    // order affects the values but not the rule being checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)child.localToWorld();  // the local matrix is kept from here
        c.change(parent, child);
        // Rebuilt from the public getters in the order translation, rotation, scale. The
        // comparison is bitwise, so another order or grouping of the products could differ in the
        // last bits and fail.
        const eng::Mat4 local = glm::translate(eng::Mat4(1), child.localPosition()) *
                                glm::mat4_cast(child.localRotation()) *
                                glm::scale(eng::Mat4(1), child.localScale());
        const eng::Mat4 expected = parent.localToWorld() * local;
        const eng::Mat4 world = child.localToWorld();
        // Comparing bytes also tells -0.0 from 0.0, which a float comparison would treat as equal;
        // the first case sets a -0.0 for this.
        EXPECT_EQ(std::memcmp(&world, &expected, sizeof world), 0);
    }
}

TEST_F(Transforms, LookAtAndDirections) {
    auto& o = engine().createObject("O");
    o.transform().setPosition({0, 0, 0});
    o.transform().lookAt({0, 0, -5});
    expectVec(o.transform().forward(), {0, 0, -1});
    // Facing -z is a half turn about the vertical, so right points to -x.
    expectVec(o.transform().right(), {-1, 0, 0});
    o.transform().lookAt({3, 4, 0});
    expectVec(o.transform().forward(), {0.6f, 0.8f, 0});
    // The target (3, 4, 0) is 5 away, so forward is (0.6, 0.8, 0). A direction keeps its length
    // when transformed: 2 along local z gives (1.2, 1.6, 0).
    expectVec(o.transform().transformDirection({0, 0, 2}), {1.2f, 1.6f, 0});
}

TEST_F(Transforms, FindByPathAndLookups) {
    auto& canvas = engine().createObject("Canvas");
    auto& pause = engine().createObject("PauseMenu", &canvas.transform());
    pause.setTag("Menu");
    EXPECT_EQ(engine().find("Canvas/PauseMenu"), &pause);
    // A bare name also finds an object that is not at the top level.
    EXPECT_EQ(engine().find("PauseMenu"), &pause);
    EXPECT_EQ(engine().findWithTag("Menu"), &pause);
    // Only the canvas is switched off. The menu below it disappears from the lookups too, because
    // what counts is being active through the whole hierarchy.
    canvas.setActive(false);
    EXPECT_EQ(engine().find("Canvas/PauseMenu"), nullptr)
        << "lookups by name see active objects only";
    EXPECT_EQ(engine().findWithTag("Menu"), nullptr);
}

}  // namespace
