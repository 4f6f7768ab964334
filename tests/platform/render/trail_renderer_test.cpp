/*
 * Moves an object named "Wheel" and checks the ribbon of points its TrailRenderer leaves behind.
 * load() builds the scene and drive() moves the object a little before each frame, so the distance
 * per frame against minVertexDistance decides how many points are laid. Points carry a birth time
 * and a segment, from which age, fading and breaks follow.
 */
#include "platform/render/trail_renderer.h"

#include "support/engine_fixture.h"

namespace {

using eng::TrailRenderer;

class TrailRendererTest : public test::EngineFixture {
  protected:
    TrailRenderer& load(const std::string& fields) {
        EXPECT_EQ(
            loadSceneText(
                R"({"objects": [{"name": "Wheel", "components": [{"type": "TrailRenderer", )" +
                fields + "}]}]}")
                .errors,
            0);
        return *find("Wheel")->getComponent<TrailRenderer>();
    }
    // Moves the object `metres` along z in `frames` frames.
    void drive(float metres, int frames) {
        // The distance is split evenly, one step before each frame, so the trail sees a steady
        // movement: drive(5, 50) moves 0.1 m a frame.
        auto& t = find("Wheel")->transform();
        for (int i = 0; i < frames; ++i) {
            t.setPosition(t.position() + eng::Vec3(0, 0, metres / float(frames)));
            stepFrames(1);
        }
    }
};

TEST_F(TrailRendererTest, LaysPointsOnlyWhileEmittingAndMoving) {
    auto& trail = load(R"("emitting": true, "time": 10, "minVertexDistance": 0.45)");
    stepFrames(10);
    EXPECT_EQ(trail.pointCount(), 1) << "standing still lays one point";
    drive(5, 50);  // 0.1 m a frame: a point every 5 frames
    // Four frames cover 0.4 m, short of 0.45, and the fifth reaches 0.5. Fifty frames thus add ten
    // points to the one laid at rest.
    EXPECT_EQ(trail.pointCount(), 11);
    trail.emitting = false;
    drive(5, 50);
    EXPECT_EQ(trail.pointCount(), 11);
}

TEST_F(TrailRendererTest, PointsAgeAwayAfterTheirTime) {
    auto& trail = load(R"("emitting": true, "time": 0.5, "minVertexDistance": 0.01)");
    // At 0.1 m a frame each step exceeds the 0.01 m minimum, and the 30 frames last only as long
    // as a point lives, so most points are still there.
    drive(3, 30);
    ASSERT_GT(trail.pointCount(), 20);
    trail.emitting = false;
    stepSeconds(0.6);
    EXPECT_EQ(trail.pointCount(), 0);
}

TEST_F(TrailRendererTest, EmittingAgainStartsANewRibbon) {
    auto& trail = load(R"("emitting": true, "time": 10, "minVertexDistance": 0.5)");
    drive(2, 20);
    trail.emitting = false;
    drive(10, 20);
    trail.emitting = true;
    drive(2, 20);
    const auto& pts = trail.points();
    ASSERT_GE(pts.size(), 4u);
    int breaks = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i].segment != pts[i - 1].segment) {
            ++breaks;
            // The wheel moved 10 m with emission off. The last old point may lie a little before
            // that stretch and the first new one after it, so 9 m is a bound with slack.
            EXPECT_GT(pts[i].position.z - pts[i - 1].position.z, 9.0f) << "the gap is not bridged";
        }
    EXPECT_EQ(breaks, 1);
}

TEST_F(TrailRendererTest, WidthAndColourFollowAge) {
    auto& trail = load(
        R"("time": 2, "width": 0.4, "endWidth": 0, "color": [1, 0, 0, 1], "endColor": [0, 0, 1, 0])");
    stepFrames(1);
    ASSERT_EQ(trail.pointCount(), 1);
    const auto& p = trail.points()[0];
    EXPECT_FLOAT_EQ(trail.widthAt(p, p.born), 0.4f);
    // Age 1 of 2 is halfway, so width goes from 0.4 to 0.2 and alpha from 1 to 0.5. The time is
    // passed in, so no frames need to run.
    EXPECT_NEAR(trail.widthAt(p, p.born + 1), 0.2f, 1e-5);
    EXPECT_NEAR(trail.colorAt(p, p.born + 1).a, 0.5f, 1e-5);
    // Age 5 is past the 2 s life, and the colour must stay at endColor instead of running beyond
    // it.
    EXPECT_FLOAT_EQ(trail.colorAt(p, p.born + 5).b, 1.0f);
}

}  // namespace
