// The name and plate entry screens, the name labels and the plates on the cars.
#include <gtest/gtest.h>

#include "menus/license_plate.h"
#include "menus/license_plate_text_manager.h"
#include "menus/player_name.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/input_field.h"
#include "support/ui_fixture.h"

namespace {

// Both entry screens share this scene: the component type and the name of its display field are
// spliced in, so "PlayerName" with "YourNameText" and "LicensePlateTextManager" with
// "YourLicensePlateText" differ in nothing else. "Shown" is written by the entry component itself,
// while "Label" carries a separate PlayerNameDisplayer, which lets a test tell the two apart.
std::string entryScene(const char* type, const char* shownField) {
    return std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Field", "components": [{"type": "RectTransform", "sizeDelta": [600, 90]}, {"type": "Image"},
       {"type": "InputField", "textComponent": "#Canvas/Field/Text"}],
     "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Shown", "components": [{"type": "Text", "raycastTarget": false}]},
    {"name": "Label", "components": [{"type": "Text", "raycastTarget": false}, {"type": "PlayerNameDisplayer"}]},
    {"name": "Entry", "components": [{"type": ")") +
           type + R"(", "TypingText": "#Canvas/Field/Text", ")" + shownField +
           R"(": "#Canvas/Shown", "InputFld": "#Canvas/Field"}]}]}]})";
}

class PlayerNameTest : public test::UiFixture {
  protected:
    // The text event names no target, so the field is clicked first to receive it. The frame step
    // lets the queued input reach the field before the caller applies it.
    void type(const std::string& text) {
        click(1, screenRect("Canvas/Field").center());
        events().textInput(text);
        stepFrames(1);
    }
    std::string shown() { return get<eng::Text>("Canvas/Shown").text; }
    std::string label() { return get<eng::Text>("Canvas/Label").text; }
};

TEST_F(PlayerNameTest, NameIsAppliedStoredAndShownOnEveryLabel) {
    ASSERT_EQ(loadSceneText(entryScene("PlayerName", "YourNameText")).errors, 0);
    stepFrames(1);
    EXPECT_EQ(shown(), "Player");
    EXPECT_EQ(label(), "Player");

    type("Ada Racer");
    // The scene has no confirm button, so Apply() is called directly, as the button's event would.
    get<game::PlayerName>("Canvas/Entry").Apply();
    EXPECT_EQ(eng::Prefs::getInt("NameChanged", 0), 1);
    EXPECT_EQ(eng::Prefs::getString("PlayerName"), "Ada Racer");
    EXPECT_EQ(eng::Prefs::getString("PlayerNameString"), "Ada Racer");
    EXPECT_EQ(shown(), "Ada Racer");
    // The entry screen's own text is checked right after Apply(), but the separate label gets one
    // frame to pick the new name up.
    stepFrames(1);
    EXPECT_EQ(label(), "Ada Racer");

    // Kept after a restart.
    restart();
    ASSERT_EQ(loadSceneText(entryScene("PlayerName", "YourNameText")).errors, 0);
    stepFrames(1);
    EXPECT_EQ(shown(), "Ada Racer");
    EXPECT_EQ(label(), "Ada Racer");
}

TEST_F(PlayerNameTest, TypedTextIsHeldToFourteenCharactersAndShownAsTyped) {
    // The first row types 19 letters and keeps 14, A to N. The markup row is 13 characters long,
    // so it fits whole and must come back with its tags and placeholders untouched. The accented
    // row has 9 characters.
    struct Row {
        const char* typed;
        const char* applied;  // null: refused, the name stays
    } rows[] = {{"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMN"},
                {"<b>x</b>{0}%s", "<b>x</b>{0}%s"},
                {"Zoë Ñandú", "Zoë Ñandú"},
                {"", nullptr},
                {"     ", nullptr}};
    ASSERT_EQ(loadSceneText(entryScene("PlayerName", "YourNameText")).errors, 0);
    stepFrames(1);
    // Carries the expected name from row to row. The two refused rows at the end therefore still
    // expect "Zoë Ñandú", not the first "Player".
    std::string current = "Player";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // Emptied first so that each row applies its own text and not the remains of the row
        // before.
        get<eng::InputField>("Canvas/Field").setText("");
        type(r.typed);
        get<game::PlayerName>("Canvas/Entry").Apply();
        if (r.applied) current = r.applied;
        EXPECT_EQ(shown(), current);
        stepFrames(1);
        EXPECT_EQ(label(), current);
    }
}

TEST_F(PlayerNameTest, PlateTextIsAppliedAndShown) {
    ASSERT_EQ(loadSceneText(entryScene("LicensePlateTextManager", "YourLicensePlateText")).errors, 0);
    stepFrames(1);
    EXPECT_EQ(shown(), "BRNDLCV");
    type("FLIP 42 XYZ ABCDEFG");
    get<game::LicensePlateTextManager>("Canvas/Entry").Apply();
    EXPECT_EQ(eng::Prefs::getInt("LicensePlateNameChanged", 0), 1);
    // The 19 typed characters are cut to 14, spaces included: "FLIP 42 XYZ " takes 12, which
    // leaves room for "AB".
    EXPECT_EQ(eng::Prefs::getString("LicensePlateText"), "FLIP 42 XYZ AB");
    EXPECT_EQ(eng::Prefs::getString("LicensePlateString"), "FLIP 42 XYZ AB");
    EXPECT_EQ(shown(), "FLIP 42 XYZ AB");
    // Applying a plate leaves the player's name alone, so the name label keeps its default.
    EXPECT_EQ(label(), "Player");
}

// The mesh's own picture is 64 pixels wide and the design's is 128, so the width of the finished
// texture tells which of them was the base.
std::string plateScene(int designNumber) {
    return R"({"objects": [{"name": "Plate", "components": [
      {"type": "MeshRenderer", "mesh": {"kind": "box", "size": [0.5, 0.12, 0.02]},
       "material": {"shader": "lit", "color": [1, 1, 1], "mainTexture": {"procedural": "grass", "size": 64}}},
      {"type": "LicensePlate", "designs": [{"Number": )" +
           std::to_string(designNumber) + R"(, "DesignImage": {"procedural": "asphalt", "size": 128}}]}]}]})";
}

TEST_F(PlayerNameTest, PlatesShowTheAppliedTextOnTheirDesign) {
    // With the flag at 0 the default "BRNDLCV" is shown. With it at 1 the "LicensePlateString"
    // value wins over "LicensePlateText", and two empty values give "Player". The last row stores
    // design 4 while the plate has only number 0, so the renderer's own picture stays the base.
    struct Row {
        int changed;  // "LicensePlateNameChanged"
        const char* text;
        const char* string;
        int storedDesign, designNumber;
        const char* shown;
        bool design;  // the design picture is the plate's base
    } rows[] = {{0, "", "", 0, 0, "BRNDLCV", true},
                {1, "TYPED", "SHOWN", 0, 0, "SHOWN", true},
                {1, "", "", 0, 0, "Player", true},
                {0, "", "", 4, 0, "BRNDLCV", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        eng::Prefs::setInt("LicensePlateNameChanged", r.changed);
        eng::Prefs::setString("LicensePlateText", r.text);
        eng::Prefs::setString("LicensePlateString", r.string);
        eng::Prefs::setInt("LicensePlateDesign", r.storedDesign);
        ASSERT_EQ(loadSceneText(plateScene(r.designNumber)).errors, 0);
        // Taken before the first frame, while the renderer still has the scene's picture. The row
        // without a matching design compares against it.
        const auto initialTexture = get<eng::MeshRenderer>("Plate").instanceMaterial().mainTexture;
        stepFrames(1);
        auto& plate = get<game::LicensePlate>("Plate");
        EXPECT_EQ(plate.shownText(), r.shown);
        ASSERT_NE(plate.plateMaterial(), nullptr);
        const auto& tex = plate.plateMaterial()->mainTexture;
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width(), r.design ? 128 : 64);
        // The text is painted in dark ink across the middle of a copy of the picture.
        const auto& base = r.design ? plate.designs[0].DesignImage : initialTexture;
        // The plate must paint into a new texture; writing into the base would leave lettering on
        // the design picture itself.
        ASSERT_NE(tex, base);
        // Counts the pixels along the middle row whose red and green changes add up to more than
        // 0.2. A drop of 0.15 in both gives 0.3 and counts; blue is ignored.
        int ink = 0;
        for (int x = 0; x < tex->width(); ++x) {
            const eng::Color c = tex->pixel(x, tex->height() / 2);
            const eng::Color b = base->pixel(x, tex->height() / 2);
            ink += std::abs(c.r - b.r) + std::abs(c.g - b.g) > 0.2f;
        }
        EXPECT_GT(ink, 3);
    }
}

}  // namespace
