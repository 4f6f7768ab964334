/*
 * Checks that each draw hides what was shown and shows one object picked at random from the pool,
 * with repeats allowed. Draws are made both by a direct call and through a button's scene binding,
 * and are judged by the objects' active state, shownIndex() and the log.
 */
#include "audiofx/random_activate.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"
#include "platform/data/scene_event.h"
#include "platform/ui/button.h"
#include "support/engine_fixture.h"

namespace {

using game::RandomActivate;

// Three boards, the first one shown, and a button bound to a new draw.
const char* kBoards = R"({"objects": [
  {"name": "Boards", "components": [{"type": "RandomActivate",
     "objectPool": ["#Boards/A", "#Boards/B", "#Boards/C"]}],
   "children": [{"name": "A"}, {"name": "B", "active": false}, {"name": "C", "active": false}]},
  {"name": "Next", "components": [{"type": "Button", "onClick": [
     {"target": "#Boards", "component": "RandomActivate", "method": "NewRandomObject"}]}]}
]})";

class RandomActivateTest : public test::EngineFixture {};

TEST_F(RandomActivateTest, EachDrawShowsExactlyTheDrawnBoardFromTheWholePool) {
    ASSERT_EQ(loadSceneText(kBoards).errors, 0);
    // A fixed seed makes the 200 draws the same on each run, so the checks for full coverage and
    // for repeats cannot fail by chance.
    eng::Random::seed(7);
    auto* pick = engine().findFirst<RandomActivate>();
    const char* names[] = {"A", "B", "C"};
    std::set<int> drawn;
    int repeats = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = pick->shownIndex();
        // Through the scene binding, as a control calls it.
        find("Next")->getComponent<eng::Button>()->onClick.invoke();
        const int now = pick->shownIndex();
        drawn.insert(now);
        repeats += now == before;
        // The pool lists the boards in child order, so the drawn index is also the index of the
        // one child that must be active.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(find("Boards")->transform().child(k)->gameObject().activeSelf(),
                      k == now)
                << "draw " << i << ", board " << names[k];
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));  // the last board is drawn too
    EXPECT_GT(repeats, 0);                        // and the same board may come again
}

TEST_F(RandomActivateTest, ASingleObjectIsHiddenAndShownAgainOnEveryDraw) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Pick", "components": [{"type": "RandomActivate", "objectPool": ["#Only"]}]},
      {"name": "Only", "components": [{"type": "LifecycleLogger", "logFrameEvery": 0}]}]})")
                  .errors,
              0);
    auto* pick = engine().findFirst<RandomActivate>();
    // Each draw hides the old object before showing the new one. With one object in the pool that
    // is a disable and an enable per draw, so three draws log 3 and, with the load, 4.
    for (int i = 0; i < 3; ++i) pick->NewRandomObject();
    EXPECT_TRUE(find("Only")->activeSelf());
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Only: onDisable"), 3);
    EXPECT_EQ(logs().count(eng::log::Level::Info, "Only: onEnable"), 4);  // load + 3 draws
}

TEST_F(RandomActivateTest, AnEmptyPoolOrAGoneObjectIsNotACrash) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Empty", "components": [{"type": "RandomActivate"}]},
      {"name": "Pick", "components": [{"type": "RandomActivate", "objectPool": ["#Gone", "#Gone"]}]},
      {"name": "Gone"}]})")
                  .errors,
              0);
    engine().findFirst<RandomActivate>()->NewRandomObject();
    EXPECT_TRUE(logs().contains("Empty: RandomActivate has no objects"));
    engine().destroy(find("Gone"));
    // The step lets the destruction take effect. Both pool entries name the same object, so
    // whichever is drawn refers to something gone.
    stepFrames(1);
    find("Pick")->getComponent<RandomActivate>()->NewRandomObject();
    EXPECT_EQ(logs().count(eng::log::Level::Error), 0);
}

}  // namespace
