// Car selection: the chooser's buttons and stored number, the loader in the menu and in a
// level, the car information panel, and the chosen car in the level scenes.
#include <gtest/gtest.h>

#include "menus/car_chooser.h"
#include "menus/car_loader.h"
#include "menus/cars_screen.h"
#include "menus/chosen_car.h"
#include "platform/rig/virtual_camera.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "support/ui_fixture.h"

namespace {

// `menu` selects the loader's menu or level behaviour, and `designerCar` is the number the loader
// falls back on when nothing is stored. The chooser's own Carnumber stays 0 whatever is passed, so
// loader and chooser can start from different cars.
std::string carsScene(bool menu, int designerCar) {
    return R"({"objects": [
  {"name": "Car 0", "children": [{"name": "Look"}]}, {"name": "Car 1", "children": [{"name": "Look"}]},
  {"name": "Car 2", "children": [{"name": "Look"}]},
  {"name": "Cam", "components": [{"type": "VirtualCamera"}]},
  {"name": "Loader", "components": [{"type": "CarLoader", "MainMenu": )" +
           std::string(menu ? "true" : "false") + R"(, "ChoosedVehicleNumber": )" +
           std::to_string(designerCar) + R"(, "VirtualCam": "#Cam", "vehicles": [
     {"Number": 0, "Car": "#Car 0", "CamLookPoint": "#Car 0/Look"},
     {"Number": 1, "Car": "#Car 1", "CamLookPoint": "#Car 1/Look"},
     {"Number": 2, "Car": "#Car 2", "CamLookPoint": "#Car 2/Look"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Chooser", "components": [{"type": "CarChooser", "Carnumber": 0, "MaxCarNumber": 2,
       "BackBtn": "#Canvas/Back", "NextBtn": "#Canvas/Next"}]}]}]})";
}

class CarSelectionTest : public test::UiFixture {
  protected:
    // One digit per car in the order 0, 1, 2, so "010" means that only Car 1 is found. A hidden
    // car and a removed car both read as 0.
    std::string shown() {
        std::string out;
        for (const char* n : {"Car 0", "Car 1", "Car 2"}) out += find(n) ? '1' : '0';
        return out;
    }
    game::CarChooser& chooser() { return get<game::CarChooser>("Canvas/Chooser"); }
};

TEST_F(CarSelectionTest, ChooserStepsWithinRangeAndTheMenuShowsTheChoiceNextFrame) {
    ASSERT_EQ(loadSceneText(carsScene(true, 0)).errors, 0);
    stepFrames(1);
    EXPECT_EQ(shown(), "100");  // nothing stored: the designer's car
    // Each row continues from the state the row before it left. From car 0, two steps forward
    // reach the maximum of 2, where Next is switched off; two steps back reach 0, where Back is
    // switched off.
    struct Row {
        bool next;
        int stored;
        const char* shown;
        bool back, nextOn;
    } rows[] = {{true, 1, "010", true, true},
                {true, 2, "001", true, false},
                {false, 1, "010", true, true},
                {false, 0, "100", false, true}};
    for (const Row& r : rows) {
        r.next ? chooser().Next() : chooser().Back();
        // The number is stored within the button call, so it is read before the frame is stepped.
        // The default of −1 keeps "nothing stored" apart from car 0.
        EXPECT_EQ(eng::Prefs::getInt("Car", -1), r.stored);
        // The loader picks the new number up from the store during this frame, which is why the
        // visible car is checked only after it.
        stepFrames(1);
        EXPECT_EQ(shown(), r.shown);
        EXPECT_EQ(get<eng::Button>("Canvas/Back").interactable, r.back);
        EXPECT_EQ(get<eng::Button>("Canvas/Next").interactable, r.nextOn);
    }
    // The chooser starts from its scene value, not from the stored car.
    eng::Prefs::setInt("Car", 2);
    ASSERT_EQ(loadSceneText(carsScene(true, 0)).errors, 0);
    stepFrames(1);
    EXPECT_EQ(shown(), "001");
    // Steps from the scene's Carnumber 0 to 1, although car 2 is stored and shown. Had the chooser
    // begun at the stored 2, the maximum, it could not have stored 1 here.
    chooser().Next();
    EXPECT_EQ(eng::Prefs::getInt("Car", -1), 1);
}

TEST_F(CarSelectionTest, LevelKeepsOnlyTheChosenCarAndPointsTheCameraAtIt) {
    // The rows cover a stored number that beats the designer's, a missing one that falls back to
    // it, and a stored 0, which must count as a real choice and not as "nothing stored".
    struct Row {
        int stored;  // −1: nothing stored
        int designer;
        const char* kept;
    } rows[] = {{1, 0, "010"}, {-1, 2, "001"}, {0, 2, "100"},
                // No car has the number: every car is removed.
                {7, 0, "000"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // The store outlives a scene load, so the previous row's number, and the 0 written at the
        // end of the loop, must be removed first.
        eng::Prefs::deleteKey("Car");
        if (r.stored >= 0) eng::Prefs::setInt("Car", r.stored);
        ASSERT_EQ(loadSceneText(carsScene(false, r.designer)).errors, 0);
        stepFrames(1);
        EXPECT_EQ(shown(), r.kept);
        auto& cam = get<eng::VirtualCamera>("Cam");
        // For "000" find() returns npos, which becomes −1 as an int; the camera is then not
        // checked, since there is no car to aim at.
        const int kept = int(std::string(r.kept).find('1'));
        if (kept >= 0) {
            ASSERT_TRUE(cam.follow);
            // The camera follows the car itself but looks at the car's Look child, so the two
            // targets are checked separately.
            EXPECT_EQ(cam.follow->gameObject().name(), "Car " + std::to_string(kept));
            EXPECT_EQ(cam.lookAt->gameObject().path(), "Car " + std::to_string(kept) + "/Look");
        }
        // A later change of the store does nothing in a level.
        eng::Prefs::setInt("Car", 0);
        // Two frames would be enough for the menu's loader to change cars, as the test above needs
        // only one. In a level the kept car must not change: the first row stays "010" with 0
        // stored.
        stepFrames(2);
        EXPECT_EQ(shown(), r.kept);
    }
}

TEST_F(CarSelectionTest, CarInfoFillsTheInformationPanel) {
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "All"}, {"name": "Info", "active": false, "children": [
        {"name": "Image", "components": [{"type": "Image"}]}, {"name": "Name", "components": [{"type": "Text"}]},
        {"name": "Description", "components": [{"type": "Text"}]}, {"name": "Information", "components": [{"type": "Text"}]}]},
      {"name": "Screen", "components": [{"type": "CarsScreen", "CarInfoScreen": "#Canvas/Info", "AllCarsScreen": "#Canvas/All",
        "CarImage": "#Canvas/Info/Image", "NameText": "#Canvas/Info/Name", "DescriptionText": "#Canvas/Info/Description",
        "InformationText": "#Canvas/Info/Information", "CarsDatas": [
          {"Name": "Hatch", "Description": "small", "Information": "160 km/h"},
          {"Name": "Truck", "Description": "big", "Information": "130 km/h", "Image": {"procedural": "sky"}}]}]}]}]})")
                  .errors,
              0);
    // The index counts from zero, so 1 picks the second entry, the truck. The list of all cars
    // disappears and the information panel, inactive in the scene, appears.
    get<game::CarsScreen>("Canvas/Screen").CarInfo(1);
    EXPECT_EQ(find("Canvas/All"), nullptr);
    ASSERT_NE(find("Canvas/Info"), nullptr);
    EXPECT_EQ(get<eng::Text>("Canvas/Info/Name").text, "Truck");
    EXPECT_EQ(get<eng::Text>("Canvas/Info/Description").text, "big");
    EXPECT_EQ(get<eng::Text>("Canvas/Info/Information").text, "130 km/h");
    // Only the truck's entry defines an image, so a sprite here also shows that the right entry
    // was used.
    EXPECT_NE(get<eng::Image>("Canvas/Info/Image").sprite, nullptr);
}

TEST_F(CarSelectionTest, TheStoredCarReplacesThePlayersCarTemplateOfLoadedScenes) {
    const eng::Json level = test::json(R"({"objects": [{"name": "Sun"},
        {"template": "Cars/Hatchback", "name": "Player", "position": [0, 1, 0]}]})");
    // One shared, constant document serves every row. The chosen car must go into a separate copy:
    // if the original were changed by the row for car 2, the rows that expect the hatchback
    // afterwards would fail.
    auto doc = std::make_shared<const eng::Json>(level);
    // The car is the second object; "Sun" stands before it, so the replacement has to find the car
    // and cannot simply take the first entry.
    auto playerTemplate = [](const std::shared_ptr<const eng::Json>& d) {
        return (*d)["objects"][1]["template"].get<std::string>();
    };
    // Numbers 1 and 2 swap the template. With nothing stored, with 0 and with the unknown number
    // 5, the result is the hatchback.
    struct Row {
        int stored;  // −1: nothing stored
        const char* templ;
    } rows[] = {{-1, "Cars/Hatchback"}, {2, "Cars/SportsCar"}, {1, "Cars/OffRoader"},
                {0, "Cars/Hatchback"}, {5, "Cars/Hatchback"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        eng::Prefs::deleteKey("Car");
        if (r.stored >= 0) eng::Prefs::setInt("Car", r.stored);
        EXPECT_EQ(playerTemplate(game::withChosenCar("Level", doc)), r.templ);
    }
    // A scene without a car made from a template stays as it is.
    auto menu = std::make_shared<const eng::Json>(test::json(R"({"objects": [{"name": "Player"}]})"));
    // Compares the shared pointers, not the contents: the very same document must come back, and
    // even an identical copy would fail.
    EXPECT_EQ(game::withChosenCar("Menu", menu), menu);
}

}  // namespace
