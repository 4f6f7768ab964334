// Collisions, damage and failure of the car through the real physics: a test car flies
// (gravity off) into a wall at an exact speed; the driving screen, the sound and effect
// registries are the shipped templates.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "audiofx/audio_manager.h"
#include "audiofx/particle_manager.h"
#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/data/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/car_fixture.h"
#include "levelflow/screens_manager.h"
#include "vehicle/health.h"
#include "vehicle/object_follower.h"

namespace {

// Shown by the in-level screens at the failure; notes what the car looked like then.
struct FailedScreenProbe : eng::Component {
    static inline int shown = 0;
    static inline bool carStopped = false;
    static inline int failedLevels = -1;
    void onEnable() override {
        ++shown;
        auto* car = engine().findFirst<game::CarSystem>();
        carStopped = car && car->GameOver && car->torque == 0 && car->RealHandbrake &&
                     car->Handbraking && car->handBrake == 1;
        failedLevels = game::SaveFiles::load(game::keys::save::StatsLevelsFailed, 0);
    }
};

// The car's front face is at z = 2.0; the wall's face 0.1 m ahead of it.
const char* kWall = R"(,{"name": "Wall", "tag": "%TAG%", "position": [0, 1, 2.6],
    "components": [{"type": "BoxCollider", "size": [12, 4, 1]}]})";
const char* kShared = R"(,{"template": "Audio/AudioManager"}, {"template": "Effects/ParticleManager"},
    {"template": "UI/DrivingHud"},
    {"name": "Main Camera", "position": [0, 3, -8], "components": [{"type": "Camera"}]})";

const std::string kSmokes = R"(,
    {"name": "Smoke", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"name": "Fire", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})";

class DamageTest : public test::CarFixture {
  protected:
    void load(const std::string& wallTag = "Untagged", std::string extra = {},
              std::string health = {}, std::string children = {}) {
        std::string wall = kWall;
        wall.replace(wall.find("%TAG%"), 5, wallTag);
        test::CarSpec spec;
        spec.gravity = false;
        spec.ground = false;
        spec.extraObjects = wall + kShared + extra;
        spec.healthFields = R"("EngineAboutToFail": "#Player/Smoke", "EngineFailed": "#Player/Fire")" +
                            (health.empty() ? "" : ", " + health);
        spec.carChildren = kSmokes + children;
        loadCar(spec);
        stepFrames(1);
        start = body().transform().position();
    }
    /// Puts the car back at its start, flying at `kph`, and steps until the contact has
    /// had its effect (or 2 s passed).
    void hitAt(float kph) {
        body().transform().setPositionAndRotation(start, eng::identityQuat());
        body().setAngularVelocity({0, 0, 0});
        body().wakeUp();
        setSpeedKph(kph);
        const int crashes = car().Crashes;
        for (int i = 0; i < 120 && !touchedWall() && car().Crashes == crashes; ++i) physicsFrame();
        physicsFrame();
    }
    // A fast body is stopped right at the wall's face.
    bool touchedWall() { return body().transform().position().z > start.z + 0.095f; }
    /// Back off the wall so that the contact ends.
    void backOff() {
        body().setVelocity({0, 0, 0});
        body().transform().setPosition(start - eng::Vec3(0, 0, 3));
        physicsFrame();
        physicsFrame();
    }
    game::Particle* effect(const std::string& name) {
        for (auto& p : game::ParticleManager::particleManager->Particles)
            if (p.Name == name) return &p;
        return nullptr;
    }
    bool soundPlaying(const std::string& name) {
        for (auto& a : game::AudioManager::audioManager->Audios)
            if (a.Name == name) return a.audioSource && a.audioSource->isPlaying();
        return false;
    }
    eng::GameObject& label() { return *car().DamagePopUp; }
    eng::Vec3 start{0};
};

struct HitCase {
    const char* name;
    float kph;
    const char* tag;
    float damage;       // hit points lost
    const char* label;  // label text, or "" when no label shows
    const char* effect; // "LightCrash", "HardCrash" or ""
};

class DamageByHit : public DamageTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(DamageByHit, CostsSpeedOverArmourAndPlaysTheEffectOfItsBand) {
    const HitCase& c = GetParam();
    load(c.tag);
    hitAt(c.kph);
    EXPECT_NEAR(car().Health, 100 - c.damage, 1e-3f);
    const bool damaged = c.damage > 0;
    EXPECT_EQ(car().Crashes, damaged ? 1 : 0);
    EXPECT_EQ(game::SaveFiles::load(game::keys::save::StatsCrashes, 0), damaged ? 1 : 0);
    EXPECT_EQ(label().activeSelf(), damaged);
    if (damaged) {
        EXPECT_EQ(label().getComponent<eng::Text>()->text, c.label);
        EXPECT_FLOAT_EQ(find("DrivingHud/Health Bar")->getComponent<eng::Slider>()->value,
                        car().Health);
    }
    for (const char* name : {"LightCrash", "HardCrash"}) {
        const bool wanted = std::string(c.effect) == name;
        EXPECT_EQ(bool(effect(name)->CurrentParticleObject), wanted) << name;
        EXPECT_EQ(soundPlaying(name), wanted) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamageByHit,
    ::testing::Values(HitCase{"At72", 72, "Untagged", 20.0f / 3, "-6.7%", "HardCrash"},
                      HitCase{"At2", 2, "Untagged", 0, "", ""},
                      HitCase{"At2point1", 2.1f, "Untagged", 2.1f / 3.6f / 3, "-0.2%", ""},
                      HitCase{"At5", 5, "Untagged", 5 / 3.6f / 3, "-0.5%", ""},
                      HitCase{"At10", 10, "Untagged", 10 / 3.6f / 3, "-0.9%", "LightCrash"},
                      HitCase{"At20", 20, "Untagged", 20 / 3.6f / 3, "-1.9%", ""},
                      HitCase{"At21", 21, "Untagged", 21 / 3.6f / 3, "-1.9%", "HardCrash"},
                      HitCase{"Road", 72, "Road", 0, "", ""},
                      HitCase{"Obstacle", 72, "Obstacle", 0, "", ""},
                      HitCase{"VeryLightObjects", 72, "VeryLightObjects", 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamageTest, OneHitOfACarWithManyCollidersCostsOnce) {
    // Two more colliders at the car's front touch the wall together with the body.
    load("Untagged", {}, {},
         R"(,{"name": "Bumper", "position": [0, 0.35, 1.95],
              "components": [{"type": "BoxCollider", "size": [1.6, 0.2, 0.1]}]},
             {"name": "Grille", "position": [0, 0.5, 1.95],
              "components": [{"type": "BoxCollider", "size": [1.0, 0.1, 0.1]}]})");
    hitAt(72);
    EXPECT_NEAR(car().Health, 100 - 20.0f / 3, 1e-3f);
    EXPECT_EQ(car().Crashes, 1);
}

TEST_F(DamageTest, ScrapesWhileTheContactLastsAndStopsWhenItEnds) {
    load();
    hitAt(30);
    // Keep pushing into the wall: every physics step of the contact spawns sparks.
    game::Particle* scrape = effect("Scrape");
    eng::Ref<eng::GameObject> previous;
    int fresh = 0;
    for (int i = 0; i < 10; ++i) {
        setSpeedKph(10);
        physicsFrame();
        if (scrape->CurrentParticleObject.get() != previous.get()) ++fresh;
        previous = scrape->CurrentParticleObject;
    }
    EXPECT_GE(fresh, 8);
    EXPECT_TRUE(soundPlaying("Scrape"));
    auto* sparks = scrape->CurrentParticleObject->getComponent<eng::ParticleSystem>();
    backOff();
    EXPECT_FALSE(soundPlaying("Scrape"));
    EXPECT_FALSE(sparks->isEmitting());
}

TEST_F(DamageTest, TheLabelHidesOneRealSecondAfterEachHit) {
    load();
    hitAt(40);
    ASSERT_TRUE(label().activeSelf());
    backOff();
    stepSeconds(0.5);
    hitAt(40);  // a second hit half a second later
    EXPECT_TRUE(label().activeSelf());
    // The first hit's second is up: it hides the label although the second hit is newer.
    stepSeconds(0.5);
    EXPECT_FALSE(label().activeSelf());
}

TEST_F(DamageTest, TheLabelFollowsTheLastHitAndEachHitRestartsItsShrink) {
    load();
    label().setActive(true);
    auto& follower = *label().getComponent<game::ObjectFollower>();
    follower.Follow({0, 1, 2});
    stepSeconds(0.7);  // 0.3 s into the first shrink
    const float shrunk = label().transform().localScale().x;
    EXPECT_LT(shrunk, 0.95f);
    EXPECT_GT(shrunk, 0.05f);
    follower.Follow({3, 1, 2});
    EXPECT_EQ(label().transform().localScale(), eng::Vec3(1, 1, 1));
    EXPECT_EQ(follower.DamagePoint, eng::Vec3(3, 1, 2));
    // The earlier shrink is not cancelled: it drives the label on from where it was.
    stepFrames(1);
    EXPECT_LT(label().transform().localScale().x, shrunk);
    // On the screen the label stands where the point (plus its offset) is seen.
    const eng::Vec3 seen =
        eng::Camera::main(engine())->worldToScreenPoint(follower.DamagePoint + follower.Offset);
    const eng::Rect r = label().getComponent<eng::RectTransform>()->screenRect();
    EXPECT_NEAR(r.center().x, seen.x, 1.5f);
    EXPECT_NEAR(r.center().y, seen.y, 1.5f);
}

TEST_F(DamageTest, ArmourOfZeroOrNotANumberIsAnErrorAndCountsAsOne) {
    struct Case {
        const char* armor;  // the scene's Health.Armor
        bool nanDefender;   // the car's armour set to NaN from code (no scene file holds NaN)
    };
    for (const Case& c : {Case{"0", false}, Case{"-2", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.armor);
        restart();
        logs().clear();
        load("Untagged", {}, fmt::format("\"Armor\": {}", c.armor));
        if (c.nanDefender) car().DamageDefender = std::nanf("");
        hitAt(36);  // 10 m/s
        hitAt(36);
        EXPECT_NEAR(car().Health, 80, 1e-3f);
        EXPECT_EQ(logs().count(eng::log::Level::Error, "must be a positive number"), 1);
    }
}

// ---- failure ------------------------------------------------------------------------------

class FailureTest : public DamageTest {
  protected:
    void SetUp() override {
        DamageTest::SetUp();
        FailedScreenProbe::shown = 0;
        FailedScreenProbe::carStopped = false;
        FailedScreenProbe::failedLevels = -1;
    }
    void loadWithScreens(std::string health = "\"TimeAdjustSpeed\": 0.5") {
        load("Untagged",
             R"(,{"name": "Screens", "components": [
                   {"type": "ScreensManager", "FailedScreen": "#Failed"}]},
                 {"name": "Failed", "active": false})",
             std::move(health));
        find("Screens")->getComponent<game::ScreensManager>();
        failed = find("Screens")->getComponent<game::ScreensManager>()->FailedScreen.get();
        ASSERT_NE(failed, nullptr);
        failed->addComponent<FailedScreenProbe>();
    }
    eng::GameObject* failed = nullptr;
    game::Health& health() { return *car().gameObject().getComponent<game::Health>(); }
};

TEST_F(FailureTest, HardestDifficultyFailsAfterThirtyMetresPerSecondOfImpacts) {
    game::SaveFiles::save(game::keys::save::Difficulty, 3);
    loadWithScreens();
    ASSERT_EQ(car().Health, 10);
    hitAt(54);  // 15 m/s: 5 hit points
    backOff();
    stepFrames(2);
    EXPECT_FALSE(health().gameIsOver());
    EXPECT_EQ(FailedScreenProbe::shown, 0);
    hitAt(54);
    stepFrames(1);
    EXPECT_LE(car().Health, 1e-4f);
    EXPECT_TRUE(health().gameIsOver());
    EXPECT_TRUE(car().GameOver);
    EXPECT_EQ(FailedScreenProbe::shown, 1);
}

TEST_F(FailureTest, TheHandOffRunsOnceInOrderAndSlowsTimeToAStop) {
    loadWithScreens("\"TimeAdjustSpeed\": 5");
    car().Health = 0;
    stepFrames(1);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Game is Over!"), 1);
    // The failed screen comes last: the car had already stopped and the run was counted.
    EXPECT_TRUE(failed->activeSelf());
    EXPECT_EQ(FailedScreenProbe::shown, 1);
    EXPECT_TRUE(FailedScreenProbe::carStopped);
    EXPECT_EQ(FailedScreenProbe::failedLevels, 1);
    // Both smokes show from the failure on.
    EXPECT_TRUE(health().EngineAboutToFail->isEmitting());
    EXPECT_TRUE(health().EngineFailed->isEmitting());
    // Every physics step takes 5 × 0.02 off the time scale, down to 0 and no further.
    float last = engine().time().timeScale;
    for (int i = 0; i < 300; ++i) {
        stepFrames(1);
        const float now = engine().time().timeScale;
        EXPECT_LE(now, last);
        EXPECT_GE(now, 0);
        last = now;
    }
    EXPECT_EQ(last, 0);
    // Lying at 0 hit points for many frames counts one failed level only.
    EXPECT_EQ(game::SaveFiles::load(game::keys::save::StatsLevelsFailed, 0), 1);
    EXPECT_EQ(FailedScreenProbe::shown, 1);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Game is Over!"), 1);
}

TEST_F(FailureTest, WithoutSlowMotionTimeRunsOn) {
    loadWithScreens("\"TimeAdjustSpeed\": 0.5, \"SlowMotion\": false");
    car().Health = -3;
    stepSeconds(1);
    EXPECT_TRUE(health().gameIsOver());
    EXPECT_EQ(engine().time().timeScale, 1);
}

TEST_F(FailureTest, EngineSmokesAtThirtyFiveHitPoints) {
    loadWithScreens();
    car().Health = 35.5f;
    stepFrames(2);
    EXPECT_FALSE(health().EngineAboutToFail->isEmitting());
    car().Health = 35;
    stepFrames(1);
    EXPECT_TRUE(health().EngineAboutToFail->isEmitting());
    EXPECT_FALSE(health().EngineFailed->isEmitting());
    EXPECT_FALSE(health().gameIsOver());
}

TEST_F(FailureTest, ASceneWithoutScreensStillFails) {
    load("Untagged", {}, "\"TimeAdjustSpeed\": 0.5");
    car().Health = 0;
    stepFrames(1);
    EXPECT_TRUE(health().gameIsOver());
    EXPECT_TRUE(car().GameOver);
}

}  // namespace
