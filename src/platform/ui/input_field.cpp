/*
 * Keeps a string, a caret and a focus flag together and mirrors them into the label. The caret
 * counts code points while the string is UTF-8 bytes, so each cut, insertion or erasure first
 * converts to byte offsets. Edits set the text and caret, then call changed(), which refreshes the
 * label and runs the event. Typing and edit keys have no effect until activate() has set the
 * focus, and deactivate() ends the edit.
 */
#include "platform/ui/input_field.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace eng {

REFLECT_DERIVED(InputField, Selectable, text, characterLimit, textComponent, placeholder,
                caretBlinkRate, onValueChanged, onEndEdit)

namespace {
// Cuts by code points, never inside a multi-byte character: "éa" with limit 1 keeps the two bytes
// of "é".
std::string cutTo(const std::string& s, int limit) {
    if (limit <= 0) return s;
    return s.substr(0, utf8Offset(s, size_t(limit)));
}
}  // namespace

void InputField::setText(const std::string& value) {
    const std::string next = cutTo(value, characterLimit);
    // The caret moves to the end even when the text is the same. A handler of onValueChanged that
    // sets the same text again ends at the check below instead of recursing.
    caret_ = int(utf8Length(next));
    if (next == text) {
        refreshLabel();
        return;
    }
    text = next;
    changed();
}

void InputField::setCharacterLimit(int limit) {
    characterLimit = std::max(limit, 0);
    const std::string cut = cutTo(text, characterLimit);
    if (cut != text) {
        text = cut;
        // Must come before changed(), which hands the caret to the label; it stays put if it still
        // fits the shorter text.
        caret_ = std::min(caret_, int(utf8Length(text)));
        changed();
    }
}

void InputField::setCaretPosition(int index) {
    // The clamp lets editKey pass caret_ - 1 at the start or caret_ + 1 at the end unchecked.
    caret_ = std::clamp(index, 0, int(utf8Length(text)));
    focusTime_ = engine().time().unscaledTime;  // the caret shows at once after a move
    refreshLabel();
}

void InputField::changed() {
    // The label comes first, so handlers find it already showing the new text.
    refreshLabel();
    onValueChanged.invoke(CallArg::ofString(text));
}

void InputField::activate() {
    if (focused_ || !isInteractable()) return;
    focused_ = true;
    caret_ = int(utf8Length(text));
    focusTime_ = engine().time().unscaledTime;
    if (UiSystem* ui = UiSystem::of(engine())) ui->events().setFocused(this);
    // Without SDL video the field still takes focus and accepts insertText; only the SDL call is
    // skipped.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    refreshLabel();
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared before the calls below, so a nested deactivate() returns at once and onEndEdit runs
    // once per edit.
    focused_ = false;
    if (UiSystem* ui = UiSystem::of(engine()))
        if (ui->events().focused() == this) ui->events().setFocused(nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    refreshLabel();
    // Runs last, with the field already unfocused, so a handler may call activate() again.
    onEndEdit.invoke(CallArg::ofString(text));
}

void InputField::insertText(std::string_view typed) {
    if (!focused_) return;
    const size_t have = utf8Length(text);
    std::string add;
    // Counts the length the text will have. With "abc", limit 5 and the caret at 1, typing "xyz"
    // stops after "xy": the text becomes "axybc" and the caret 3.
    size_t n = have;
    for (uint32_t cp : decodeUtf8(typed)) {
        // Line breaks and control characters are not part of a one-line entry.
        if (cp < 0x20 || cp == 0x7F) continue;
        if (characterLimit > 0 && n >= size_t(characterLimit)) break;
        appendUtf8(add, cp);
        ++n;
    }
    // Nothing usable was typed or the text is full: no event runs and the blink is not restarted.
    if (add.empty()) return;
    const size_t at = utf8Offset(text, size_t(caret_));
    text.insert(at, add);
    caret_ += int(n - have);
    focusTime_ = engine().time().unscaledTime;
    changed();
}

void InputField::editKey(EditKey key) {
    if (!focused_) return;
    const int len = int(utf8Length(text));
    switch (key) {
        case EditKey::Backspace:
            if (caret_ > 0) {
                // The byte range of the code point before the caret: in "aé" with the caret at 2
                // it is 1 to 3, so both bytes of "é" go.
                const size_t a = utf8Offset(text, size_t(caret_ - 1)),
                             b = utf8Offset(text, size_t(caret_));
                text.erase(a, b - a);
                --caret_;
                changed();
            }
            break;
        case EditKey::Delete:
            if (caret_ < len) {
                const size_t a = utf8Offset(text, size_t(caret_)),
                             b = utf8Offset(text, size_t(caret_ + 1));
                text.erase(a, b - a);
                changed();
            }
            break;
        case EditKey::Left:
            setCaretPosition(caret_ - 1);
            break;
        case EditKey::Right:
            setCaretPosition(caret_ + 1);
            break;
        case EditKey::Home:
            setCaretPosition(0);
            break;
        case EditKey::End:
            setCaretPosition(len);
            break;
        case EditKey::Return:
        case EditKey::Escape:
            deactivate();
            break;
    }
}

bool InputField::handlesPointerEvent(PointerEventType type) const {
    return type == PointerEventType::PointerClick || Selectable::handlesPointerEvent(type);
}

void InputField::onPointerEvent(PointerEventType type, PointerEventData& data) {
    if (type == PointerEventType::PointerClick) {
        activate();
        return;
    }
    Selectable::onPointerEvent(type, data);
}

void InputField::onCreate() {
    Selectable::onCreate();
    // Values written straight to the fields have not passed the setters, so the limit is applied
    // here, without running onValueChanged.
    characterLimit = std::max(characterLimit, 0);
    text = cutTo(text, characterLimit);
    caret_ = int(utf8Length(text));
    refreshLabel();
}

void InputField::onDisable() {
    // Hiding a focused field ends its edit, so onEndEdit runs here too.
    deactivate();
    Selectable::onDisable();
}

void InputField::onFrame() {
    // Runs each frame to blink the caret and to pick up direct writes to the public text.
    refreshLabel();
}

void InputField::refreshLabel() {
    if (Text* t = textComponent.get()) {
        if (t->text != text) t->text = text;
        bool caretOn = focused_;
        if (focused_ && caretBlinkRate > 0) {
            const double since = engine().time().unscaledTime - focusTime_;
            // At rate 0.85 a cycle lasts about 1.18 s, with the caret shown in its first half: 0.7
            // s after a move, 0.595 is past 0.5 and it is hidden.
            caretOn = std::fmod(since * caretBlinkRate, 1.0) < 0.5;
        }
        t->setCaret(caretOn ? caret_ : -1);
    }
    // Focus alone hides the placeholder, even while the text is still empty.
    if (Graphic* p = placeholder.get()) p->setEnabled(text.empty() && !focused_);
}

}  // namespace eng
