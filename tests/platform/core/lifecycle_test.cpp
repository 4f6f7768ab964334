// The lifecycle order of components, pinned by a component that logs its callbacks.
#include <gmock/gmock.h>

#include <functional>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "support/engine_fixture.h"

namespace {

std::vector<std::string> g_events;

class Probe : public eng::Component {
  public:
    std::string lookFor;  // an object name looked up in onCreate
    bool destroySelfAtCreate = false;

    void onCreate() override {
        std::string e = gameObject().name() + ".create";
        if (!lookFor.empty())
            e += engine().find(lookFor) ? "(found " + lookFor + ")" : "(missing " + lookFor + ")";
        g_events.push_back(e);
    }
    void onEnable() override { g_events.push_back(gameObject().name() + ".enable"); }
    void onStart() override { g_events.push_back(gameObject().name() + ".start"); }
    void onFrame() override { g_events.push_back(gameObject().name() + ".frame"); }
    void onLateFrame() override { g_events.push_back(gameObject().name() + ".late"); }
    void onPhysicsStep() override { g_events.push_back(gameObject().name() + ".physics"); }
    void onDisable() override { g_events.push_back(gameObject().name() + ".disable"); }
    void onDestroy() override { g_events.push_back(gameObject().name() + ".destroy"); }
};
REFLECT_FIELDS(Probe, lookFor, destroySelfAtCreate)

// The single-instance pattern: the first one created wins; a later copy removes itself
// (its whole object, or only itself).
class Singleton : public eng::Component {
  public:
    static inline eng::Ref<Singleton> instance;
    bool removeOnlyComponent = false;
    void onCreate() override {
        if (instance && instance.get() != this) {
            if (removeOnlyComponent)
                engine().destroy(this);
            else
                engine().destroy(&gameObject());
            return;
        }
        instance = this;
        engine().keepAcrossLoads(gameObject());
    }
};
REFLECT_FIELDS(Singleton, removeOnlyComponent)

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class Lifecycle : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_events.clear();
        Singleton::instance = nullptr;
    }
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
};

TEST_F(Lifecycle, CreationRunsObjectByObjectAfterEveryFieldIsSet) {
    // A's onCreate looks up B, which comes later in the file: it must already exist.
    loadSceneText(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "lookFor": "B"}],
         "children": [{"name": "A1", "components": [{"type": "Probe"}]}]},
        {"name": "B", "components": [{"type": "Probe", "lookFor": "A1"}]}
    ]})");
    EXPECT_THAT(take(), ElementsAre("A.create(found B)", "A.enable", "A1.create", "A1.enable",
                                    "B.create(found A1)", "B.enable"));
    engine().setFixedDeltaTime(0.02f);
    stepFrames(1, 0.02);
    // Start comes before the first physics step; then frame and late work.
    EXPECT_THAT(take(), ElementsAre("A.start", "A1.start", "B.start", "A.physics", "A1.physics",
                                    "B.physics", "A.frame", "A1.frame", "B.frame", "A.late",
                                    "A1.late", "B.late"));
}

TEST_F(Lifecycle, InactiveObjectsAreCreatedWhenFirstActivated) {
    loadSceneText(R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "Probe"}],
         "children": [{"name": "OffChild", "components": [{"type": "Probe"}]}]},
        {"name": "On", "components": [{"type": "Probe", "lookFor": "Off"}]}
    ]})");
    // Inactive objects are not found by name and get no callbacks yet.
    EXPECT_THAT(take(), ElementsAre("On.create(missing Off)", "On.enable"));
    stepFrames(3);
    EXPECT_THAT(take(), Not(Contains("Off.start")));
    find("On")->transform();
    eng::GameObject* off = nullptr;
    for (auto* r : engine().rootObjects())
        if (r->name() == "Off") off = r;
    ASSERT_NE(off, nullptr);
    off->setActive(true);
    EXPECT_THAT(take(),
                ElementsAre("Off.create", "Off.enable", "OffChild.create", "OffChild.enable"));
    off->setActive(false);
    EXPECT_THAT(take(), ElementsAre("OffChild.disable", "Off.disable"));
    off->setActive(true);
    // Created once: a second activation only enables.
    EXPECT_THAT(take(), ElementsAre("Off.enable", "OffChild.enable"));
}

TEST_F(Lifecycle, StartWaitsForEnabledAndComesBeforeTheFirstStepOrFrame) {
    auto& o = engine().createObject("P");
    auto& p = o.addComponent<Probe>();
    take();
    p.setEnabled(false);
    stepFrames(2, 0.02);
    EXPECT_THAT(take(), ElementsAre("P.disable"));
    p.setEnabled(true);
    // Time scale 0: no physics step, so start comes before the first frame instead.
    engine().setTimeScale(0);
    stepFrames(1, 0.02);
    EXPECT_THAT(take(), ElementsAre("P.enable", "P.start", "P.frame", "P.late"));
}

// Per-frame lists drop a component once its type turns out not to have a callback (the
// base's empty one ran); the others keep their order, frame after frame, with components
// added and destroyed on the way.
class FrameOnly : public eng::Component {
  public:
    void onFrame() override { g_events.push_back(gameObject().name() + ".frame"); }
};

TEST_F(Lifecycle, ComponentsWithoutAStepCallbackLeaveTheListsAndTheOthersKeepTheirOrder) {
    engine().createObject("A").addComponent<Probe>();
    engine().createObject("B").addComponent<FrameOnly>();
    engine().createObject("C").addComponent<Probe>();
    engine().createObject("D").addComponent<eng::Component>();
    stepFrames(1, 0.02);
    take();
    const std::vector<std::string> frame{"A.physics", "C.physics", "A.frame", "B.frame",
                                         "C.frame",   "A.late",    "C.late"};
    for (int i = 0; i < 3; ++i) {
        stepFrames(1, 0.02);
        EXPECT_EQ(take(), frame) << "frame " << i;
    }
    engine().createObject("E").addComponent<Probe>();
    stepFrames(1, 0.02);
    take();  // E starts
    engine().destroy(engine().find("A"));
    stepFrames(1, 0.02);
    take();
    stepFrames(1, 0.02);
    EXPECT_THAT(take(), ElementsAre("C.physics", "E.physics", "B.frame", "C.frame", "E.frame",
                                    "C.late", "E.late"));
}

// The frame lists call only the components that can be called (the others belong to
// inactive or unstarted objects); a change of that, made between two frames or by an
// earlier component during the walk, holds from the very next entry on.
TEST_F(Lifecycle, AComponentIsCalledFromTheMomentItCanBe) {
    class Switch : public eng::Component {
      public:
        std::function<void()> act;
        void onFrame() override {
            if (act) std::exchange(act, nullptr)();
        }
    };
    struct Case {
        const char* name;
        // T: a Probe below P, after S in the lists; `before` runs between two frames,
        // then `during` from S's onFrame in the frame that is checked.
        std::function<void(eng::GameObject& p, eng::GameObject& t, Probe& probe)> before,
            during;
        std::vector<std::string> calls;  // T's physics, frame and late calls in that frame
    };
    using O = eng::GameObject;
    const std::vector<Case> cases{
        {"nothing changes", nullptr, nullptr, {"T.physics", "T.frame", "T.late"}},
        {"disabled between frames", [](O&, O&, Probe& pr) { pr.setEnabled(false); }, nullptr, {}},
        {"disabled during the walk", nullptr, [](O&, O&, Probe& pr) { pr.setEnabled(false); },
         {"T.physics"}},
        {"enabled again during the walk", [](O&, O&, Probe& pr) { pr.setEnabled(false); },
         [](O&, O&, Probe& pr) { pr.setEnabled(true); }, {"T.frame", "T.late"}},
        {"its object activated during the walk", [](O&, O& t, Probe&) { t.setActive(false); },
         [](O&, O& t, Probe&) { t.setActive(true); }, {"T.frame", "T.late"}},
        {"its parent activated during the walk", [](O& p, O&, Probe&) { p.setActive(false); },
         [](O& p, O&, Probe&) { p.setActive(true); }, {"T.frame", "T.late"}},
        {"its parent deactivated during the walk", nullptr,
         [](O& p, O&, Probe&) { p.setActive(false); }, {"T.physics"}},
        {"destroyed during the walk", nullptr,
         [this](O&, O& t, Probe&) { engine().destroy(&t); }, {"T.physics"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = engine().createObject("S").addComponent<Switch>();
        auto& p = engine().createObject("P");
        auto& t = engine().createObject("T", &p.transform());
        auto& probe = t.addComponent<Probe>();
        stepFrames(2, 0.02);  // everything has started, and the lists have been walked
        if (c.before) c.before(p, t, probe);
        // Another object comes and starts, so the lists are walked afresh after `before`.
        auto& u = engine().createObject("U");
        u.addComponent<Probe>();
        stepFrames(2, 0.02);
        if (c.during) s.act = [&] { c.during(p, t, probe); };
        take();
        stepFrames(1, 0.02);
        std::vector<std::string> calls;
        for (const std::string& e : take())
            if (e == "T.physics" || e == "T.frame" || e == "T.late") calls.push_back(e);
        EXPECT_EQ(calls, c.calls);
        engine().destroy(&s.gameObject());
        engine().destroy(&p);
        engine().destroy(&u);
        stepFrames(1, 0.02);
    }
}

TEST_F(Lifecycle, DestructionIsDeferredAndHandlesThenReadNull) {
    auto& o = engine().createObject("D");
    auto& child = engine().createObject("DC", &o.transform());
    auto& p = o.addComponent<Probe>();
    child.addComponent<Probe>();
    eng::Ref<eng::GameObject> ro = &o, rc = &child;
    eng::Ref<Probe> rp = &p;
    stepFrames(1);
    take();
    engine().destroy(&o);
    // Still there for the rest of the frame, but no longer found by lookups.
    EXPECT_TRUE(ro);
    EXPECT_EQ(engine().find("D"), nullptr);
    stepFrames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rp);
    // A destroyed object gets no more frame work, only its disable and destroy.
    EXPECT_THAT(take(), ElementsAre("D.disable", "DC.disable", "D.destroy", "DC.destroy"));
}

TEST_F(Lifecycle, ObjectsCreatedDuringAFrameStartOnTheNextOne) {
    class Spawner : public eng::Component {
      public:
        void onFrame() override {
            if (spawned) return;
            spawned = true;
            engine().createObject("Spawned").addComponent<Probe>();
        }
        bool spawned = false;
    };
    engine().createObject("S").addComponent<Spawner>();
    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("Spawned.create", "Spawned.enable"));
    stepFrames(1);
    EXPECT_THAT(take(),
                ElementsAre("Spawned.start", "Spawned.physics", "Spawned.frame", "Spawned.late"))
        << "1/60 s frames carry no physics step until 0.02 s accumulate; the second frame has one";
}

TEST_F(Lifecycle, SingleInstanceFirstWinsAndLaterCopiesRemoveThemselves) {
    loadSceneText(R"({"objects": [
        {"name": "Registry", "components": [{"type": "Singleton"}]},
        {"name": "Copy", "components": [{"type": "Singleton"}]},
        {"name": "Host", "components": [{"type": "Singleton", "removeOnlyComponent": true}, {"type": "Probe"}]}
    ]})");
    stepFrames(1);
    EXPECT_EQ(Singleton::instance->gameObject().name(), "Registry");
    EXPECT_EQ(find("Copy"), nullptr);
    ASSERT_NE(find("Host"), nullptr);
    EXPECT_EQ(find("Host")->getComponent<Singleton>(), nullptr);
    EXPECT_NE(find("Host")->getComponent<Probe>(), nullptr);
}

TEST_F(Lifecycle, KeptObjectsSurviveAnAsynchronousSceneChange) {
    scenes().addScene("First", test::json(R"({"objects": [
        {"name": "Registry", "components": [{"type": "Singleton"}]},
        {"name": "Level1", "components": [{"type": "Probe"}]}]})"));
    scenes().addScene("Second", test::json(R"({"objects": [
        {"name": "Registry", "components": [{"type": "Singleton"}]},
        {"name": "Level2", "components": [{"type": "Probe"}]}]})"));
    scenes().loadScene("First");
    eng::Ref<Singleton> first = Singleton::instance;
    stepFrames(1);
    auto load = scenes().loadSceneAsync("Second");
    EXPECT_FALSE(load->isDone());
    stepFrames(1);
    // Read on the next frame and swapped in at its end.
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "Second");
    EXPECT_EQ(find("Level1"), nullptr);
    EXPECT_NE(find("Level2"), nullptr);
    stepFrames(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(Singleton::instance, first);
    // The new scene's copy removed itself; exactly one registry remains.
    EXPECT_EQ(engine().findAll<Singleton>().size(), 1u);
}

TEST_F(Lifecycle, SceneLoadRequestedInsideAFrameHappensAtItsEnd) {
    static bool stillHere = false;
    class Loader : public eng::Component {
      public:
        void onFrame() override {
            eng::SceneManager::current()->loadScene("Other");
            stillHere = true;
        }
    };
    scenes().addScene("Other", test::json(R"({"objects": [{"name": "OtherRoot"}]})"));
    engine().createObject("L").addComponent<Loader>();
    stepFrames(1);
    EXPECT_TRUE(stillHere);
    EXPECT_EQ(find("L"), nullptr);
    EXPECT_NE(find("OtherRoot"), nullptr);
    EXPECT_EQ(scenes().activeSceneIndex(), -1);
}

}  // namespace

namespace {

class Marker : public eng::Component {};
REFLECT_FIELDS(Marker)

// findFirst and the hierarchy look-ups are kept between calls while the scene's shape
// stays the same; every kind of change must show in the next answer.
TEST_F(Lifecycle, KeptLookUpsFollowEveryChangeOfTheScene) {
    eng::Engine& e = engine();
    auto& a = e.createObject("A");
    auto& b = e.createObject("B");
    auto& c = e.createObject("C", &b.transform());
    b.addComponent<Marker>();
    auto name = [&]() -> std::string {
        Marker* m = e.findFirst<Marker>();
        return m ? m->gameObject().name() : "none";
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* first;
        bool stepFrame;  // let the frame end (deferred destruction)
    };
    const Change changes[] = {
        {"nothing", [] {}, "B", false},
        {"a marker on an earlier object", [&] { a.addComponent<Marker>(); }, "A", false},
        {"the earlier object deactivated", [&] { a.setActive(false); }, "B", false},
        {"a marker on a child", [&] { c.addComponent<Marker>(); }, "B", false},
        {"B's marker removed at the frame's end",
         [&] { e.destroy(b.getComponent<Marker>()); }, "C", true},
        {"the child's parent deactivated", [&] { b.setActive(false); }, "none", false},
        {"the child moved to the root", [&] { c.transform().setParent(nullptr); }, "C", false},
        {"the earlier object active again", [&] { a.setActive(true); }, "A", false},
        {"the earlier object destroyed", [&] { e.destroy(&a); }, "C", false},
        {"a new object is later in order", [&] { e.createObject("D").addComponent<Marker>(); },
         "C", false},
    };
    for (const Change& ch : changes) {
        SCOPED_TRACE(ch.what);
        EXPECT_EQ(name(), name()) << "asked twice";
        ch.apply();
        if (ch.stepFrame) stepFrames(1);
        EXPECT_EQ(name(), ch.first);
    }
}

}  // namespace
