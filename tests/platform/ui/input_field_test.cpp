// Text entry: focus by click, the character limit (typed and set by code), caret editing,
// and the value-changed / end-edit lists.
#include "platform/ui/input_field.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include "platform/app/sdl_events.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

namespace {

// Stands in the scene as the target of both event lists of the field. The scene names the
// component and its methods by string, so both methods have to stay in the REFLECT lines below
// under these names.
class TextEditRecorder final : public eng::Component {
  public:
    void Changed(std::string s) { changes.push_back(std::move(s)); }
    void Ended(std::string s) { ends.push_back(std::move(s)); }
    std::vector<std::string> changes, ends;
};
REFLECT_FIELDS(TextEditRecorder)
REFLECT_METHODS(TextEditRecorder, Changed, Ended)

class InputFieldTest : public test::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The text given here has eleven characters against a limit of five, so loading alone
        // already puts the limit to work.
        ASSERT_EQ(loadSceneText(
                      R"({"objects": [{"name": "Rec", "components": [{"type": "TextEditRecorder"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Field", "components": [{"type": "RectTransform", "sizeDelta": [400, 60]}, {"type": "Image"},
              {"type": "InputField", "characterLimit": 5, "text": "toolongtext", "textComponent": "#Canvas/Field/Text",
               "placeholder": "#Canvas/Field/Hint",
               "onValueChanged": [{"target": "#Rec", "component": "TextEditRecorder", "method": "Changed", "dynamic": true}],
               "onEndEdit": [{"target": "#Rec", "component": "TextEditRecorder", "method": "Ended", "dynamic": true}]}],
              "children": [{"name": "Text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text"}]},
                           {"name": "Hint", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text", "text": "Name"}]}]}]}]})")
                      .errors,
                  0);
        stepFrames(1);
    }
    eng::InputField& field() { return get<eng::InputField>("Canvas/Field"); }
    TextEditRecorder& rec() { return get<TextEditRecorder>("Rec"); }
    // The comma runs the two calls in order: the event goes in first, then a frame passes, so the
    // next line of a test sees the state after that frame.
    void type(const std::string& s) { events().textInput(s), stepFrames(1); }
    void key(eng::EditKey k) { events().editKey(k), stepFrames(1); }
};

TEST_F(InputFieldTest, CharacterLimitHoldsForSceneCodeAndTyping) {
    EXPECT_EQ(field().text, "toolo");
    field().setText("");
    // The field is 400 × 60 around the screen's centre, so this point lies in its middle.
    click(0, {960, 540});
    ASSERT_TRUE(field().isFocused());
    type("abc");
    type("défgh");  // two more fit: "dé"
    EXPECT_EQ(field().text, "abcdé");
    EXPECT_EQ(get<eng::Text>("Canvas/Field/Text").text, "abcdé");
    // The limit counts characters, not bytes; lowering it cuts the text.
    field().setCharacterLimit(3);
    EXPECT_EQ(field().text, "abc");
    // A limit of 0 means none. The digits land after "abc", so the cut to three characters also
    // left the caret at the end of the shorter text.
    field().setCharacterLimit(0);
    type("12345678");
    EXPECT_EQ(field().text, "abc12345678");
}

TEST_F(InputFieldTest, EditingAtTheCaretAndEndingTheEdit) {
    field().setText("");
    type("ignored");  // not focused yet
    EXPECT_EQ(field().text, "");
    EXPECT_TRUE(get<eng::Text>("Canvas/Field/Hint").enabled());
    click(0, {960, 540});
    // Focus alone hides the hint; the text is still empty here.
    EXPECT_FALSE(get<eng::Text>("Canvas/Field/Hint").enabled());
    type("acd");
    // The caret goes from 3 to 1, so the "b" lands between "a" and "c" and leaves the caret at 2.
    key(eng::EditKey::Left);
    key(eng::EditKey::Left);
    type("b");
    EXPECT_EQ(field().text, "abcd");
    // Home and Delete take the "a", End and Backspace the "d": "abcd" becomes "bcd", then "bc".
    key(eng::EditKey::Home);
    key(eng::EditKey::Delete);
    key(eng::EditKey::End);
    key(eng::EditKey::Backspace);
    type("\n\x01");  // control characters are not text
    EXPECT_EQ(field().text, "bc");
    EXPECT_EQ(field().caretPosition(), 2);
    // Emptied here so that the last check of the test proves that neither way of ending an edit
    // reports a change of value.
    rec().changes.clear();
    key(eng::EditKey::Return);
    EXPECT_FALSE(field().isFocused());
    EXPECT_THAT(rec().ends, ::testing::ElementsAre("bc"));
    // Pressing elsewhere also ends an edit.
    click(0, {960, 540});
    down(0, {100, 100});
    EXPECT_FALSE(field().isFocused());
    // The second edit changed nothing and is still reported, with the same text.
    EXPECT_THAT(rec().ends, ::testing::ElementsAre("bc", "bc"));
    EXPECT_TRUE(rec().changes.empty());
}

TEST_F(InputFieldTest, SdlTextInputReachesTheFocusedField) {
    field().setText("");
    click(0, {960, 540});
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Hi");
    eng::SdlEventHub::of(engine())->deliver(e);
    // Text and key are delivered with no frame between them, so this also checks that they take
    // effect in the order they came.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_BACKSPACE;
    eng::SdlEventHub::of(engine())->deliver(k);
    stepFrames(1);
    EXPECT_EQ(field().text, "H");
    // The leading empty string comes from setText, which reports like typing does. Nothing stands
    // before it, so cutting the scene's text while loading reported no change.
    EXPECT_THAT(rec().changes, ::testing::ElementsAre("", "Hi", "H"));
}

}  // namespace
