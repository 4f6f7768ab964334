/*
 * Builds small scenes from JSON text, each with a ParticleSystem on an object named "Fx", steps
 * the engine by frames or seconds and checks what the system reports. The load() helper turns a
 * list of fields into a scene and returns the component; each test then drives time and reads
 * particle counts, positions or the playing state. Emitting and playing are separate states here:
 * emission can be over while live particles keep the system playing. Expected counts are worked
 * out from rate, lifetime and elapsed time, so changing a field means redoing the sum.
 */
#include "platform/render/particle_system.h"

#include "platform/render/quality.h"
#include "support/engine_fixture.h"

namespace {

using eng::ParticleSystem;

class ParticleSystemTest : public test::EngineFixture {
  protected:
    // One emitter object with the given ParticleSystem fields.
    ParticleSystem& load(const std::string& fields, const std::string& children = "") {
        // The separators are written only when there is text behind them, so empty arguments still
        // give valid JSON. ASSERT_ macros need a function returning void, which is why the checks
        // below are EXPECT_.
        const std::string text =
            R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "randomSeed": 7)" +
            (fields.empty() ? "" : ", " + fields) + "}]" +
            (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}]}";
        EXPECT_EQ(loadSceneText(text).errors, 0);
        auto* ps = find("Fx")->getComponent<ParticleSystem>();
        EXPECT_NE(ps, nullptr);
        return *ps;
    }
};

TEST_F(ParticleSystemTest, OneShotEmitsForItsDurationThenEndsWhenTheLastParticleDies) {
    auto& ps = load(R"("loop": false, "duration": 1, "startLifetime": 0.5, "rateOverTime": 60)");
    EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
    // Thirty particles are due by now and none is older than its 0.5 s life; the check of more
    // than 20 leaves slack.
    stepSeconds(0.5);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_GT(ps.particleCount(), 20);
    // At 1.05 s emission is over, but particles born after 0.55 s are still alive. The last one,
    // born near 1.0 s, dies near 1.5 s, before the check at 1.55 s.
    stepSeconds(0.55);
    EXPECT_FALSE(ps.isEmitting()) << "emission ends after one duration";
    EXPECT_TRUE(ps.isPlaying()) << "live particles keep it playing";
    stepSeconds(0.5);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, RateEmitsTheExactCountOverTime) {
    // Thirty a second is half a particle a frame, so the fraction must carry over between frames
    // to reach 60. The long lifetime keeps deaths out of the count.
    auto& ps = load(R"("loop": true, "duration": 10, "startLifetime": 100, "rateOverTime": 30)");
    stepFrames(120);  // two seconds
    EXPECT_EQ(ps.particleCount(), 60);
}

TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEveryCycle) {
    auto& ps = load(R"("loop": true, "duration": 1, "startLifetime": 100, "rateOverTime": 0,
                       "bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 3}])");
    // This extra frame puts the later checks just past the burst times, at about 0.52 s and 1.52
    // s, instead of right on them.
    stepFrames(1);
    EXPECT_EQ(ps.particleCount(), 5);
    stepSeconds(0.5);
    EXPECT_EQ(ps.particleCount(), 8);
    stepSeconds(1.0);
    EXPECT_EQ(ps.particleCount(), 16) << "both bursts fired again in the second cycle";
    EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndParticlesFadeOut) {
    auto& ps = load(R"("loop": true, "startLifetime": 1, "rateOverTime": 50,
                       "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}])");
    stepSeconds(1);
    const int before = ps.particleCount();
    ASSERT_GT(before, 0);
    ps.stop();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    // Particles older than 0.5 s at the stop have died by now. The survivors are aged 0.5 to 1 s,
    // so their alpha is at most about 0.5.
    stepSeconds(0.5);
    EXPECT_LT(ps.particleCount(), before);
    float maxAlpha = 0;
    for (auto& p : ps.particles())
        maxAlpha = std::max(maxAlpha, ps.colorAt(p).a);
    EXPECT_LT(maxAlpha, 0.6f) << "the survivors are past half their life, so half faded";
    stepSeconds(0.6);
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_TRUE(ps.isEmitting()) << "a stopped system plays again";
}

TEST_F(ParticleSystemTest, PlayWhileEmittingCarriesOnAndStartDelayHoldsEmission) {
    auto& ps = load(
        R"("loop": false, "duration": 1, "startDelay": 0.5, "startLifetime": 10, "rateOverTime": 10)");
    stepSeconds(0.4);
    EXPECT_EQ(ps.particleCount(), 0) << "still in the start delay";
    // One second after loading, less the 0.5 s delay, is halfway through the 1 s duration, so the
    // system is still emitting when play() is called.
    stepSeconds(0.6);
    const float t = ps.time();
    ps.play();
    EXPECT_FLOAT_EQ(ps.time(), t) << "play() while emitting does not restart the cycle";
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsAndNotPlayingOnAwakeWaits) {
    auto& ps = load(
        R"("playOnAwake": false, "rateOverTime": 10)",
        R"({"name": "Sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})");
    auto* child = find("Fx/Sparks")->getComponent<ParticleSystem>();
    stepFrames(10);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
    ps.play();
    EXPECT_TRUE(child->isPlaying());
    ps.stop();
    EXPECT_FALSE(child->isEmitting());
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesParticles) {
    auto& ps = load(R"("startLifetime": 1, "rateOverTime": 20)");
    stepSeconds(0.5);
    const int n = ps.particleCount();
    engine().setTimeScale(0);
    // Two running seconds would outlive all n particles, whose life is 1 s, so an unchanged count
    // is not just luck of timing.
    stepSeconds(2);
    EXPECT_EQ(ps.particleCount(), n);
}

TEST_F(ParticleSystemTest, QualityDensityScalesEmissionAndMaxParticlesCaps) {
    eng::Quality::apply(0);  // "Lowest": a quarter of the particles
    auto& ps = load(
        R"("duration": 10, "startLifetime": 100, "rateOverTime": 120, "bursts": [{"time": 0, "count": 8}])");
    stepFrames(60);
    // One second at a quarter density gives 120 / 4 = 30 from the rate and 8 / 4 = 2 from the
    // burst.
    EXPECT_EQ(ps.particleCount(), 30 + 2);
    // The level is set through static calls and does not belong to the scene, so it is put back by
    // hand before the next load.
    eng::Quality::apply(eng::Quality::kDefault);

    auto& capped = load(R"("startLifetime": 100, "rateOverTime": 1000, "maxParticles": 25)");
    stepFrames(30);
    EXPECT_EQ(capped.particleCount(), 25);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
    // One still particle born at the origin; then the emitter moves 10 m along x.
    const struct {
        const char* space;
        float particleX;
    } cases[] = {{"World", 0}, {"Local", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        auto& ps = load(std::string(R"("simulationSpace": ")") + c.space +
                        R"(", "startSpeed": 0, "startLifetime": 10, "shapeRadius": 0,
                          "rateOverTime": 0, "bursts": [{"time": 0, "count": 1}])");
        // The burst at time 0 has to fire before the emitter moves. With no speed and no radius,
        // the particle is born exactly at the origin.
        stepFrames(1);
        ps.transform().setPosition({10, 0, 0});
        stepFrames(1);
        ASSERT_EQ(ps.particleCount(), 1);
        EXPECT_NEAR(ps.worldPosition(ps.particles()[0]).x, c.particleX, 1e-4);
    }
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDown) {
    auto& ps = load(
        R"("simulationSpace": "World", "startSpeed": 0, "gravityModifier": 1, "startLifetime": 10,
                       "rateOverTime": 0, "bursts": [{"time": 0, "count": 1}])");
    stepSeconds(1);
    ASSERT_EQ(ps.particleCount(), 1);
    // Falling for 1 s from rest covers half of 9.8, about 4.9 m; the tolerance takes up the error
    // of moving in frame-sized steps.
    EXPECT_NEAR(ps.particles()[0].position.y, -4.9f, 0.3f);
}

TEST_F(ParticleSystemTest, BadFieldIsReportedAndTheSceneStillLoads) {
    const auto r = loadSceneText(R"({"objects": [{"name": "Fx", "components": [
        {"type": "ParticleSystem", "simulationSpace": "Sideways", "bursts": [{"time": "soon"}]}]}]})");
    // The unknown space and the text given as a burst time must each count, so loading has to go
    // on after the first bad field.
    EXPECT_GE(r.errors, 2);
    ASSERT_NE(find("Fx"), nullptr);
    stepFrames(5);
}

}  // namespace
