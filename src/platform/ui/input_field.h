#pragma once
// InputField: a one-line text entry. A click (or a press) on it focuses it and starts
// SDL text input; typed text goes in at the caret, up to characterLimit code points
// (0: no limit), and runs onValueChanged with the new text. Backspace, Delete, Left,
// Right, Home and End edit as usual; Return, Escape or a press elsewhere ends the edit and
// runs onEndEdit with the text. Code that sets the text through setText is held to the
// limit too. The text is shown in textComponent (the placeholder while it is empty), with
// a blinking caret while focused. Main thread only.
#include <string>

#include "platform/data/scene_event.h"
#include "platform/ui/selectable.h"

namespace eng {

class Text;
class Graphic;

enum class EditKey { Backspace, Delete, Left, Right, Home, End, Return, Escape };

class InputField final : public Selectable {
  public:
    std::string text;
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    float caretBlinkRate = 0.85f;  ///< blinks per second (0: always shown)
    SceneEvent onValueChanged;     ///< dynamic string argument: the text
    SceneEvent onEndEdit;          ///< dynamic string argument: the text

    /// Sets the text (cut to the limit), moves the caret to the end, runs onValueChanged
    /// when it changed.
    void setText(const std::string& value);
    /// Sets the limit; a longer text is cut to it.
    void setCharacterLimit(int limit);
    bool isFocused() const { return focused_; }
    /// Caret position in code points from the start.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int index);

    void activate();
    void deactivate();
    /// Typed text (UTF-8), inserted at the caret as far as the limit allows.
    void insertText(std::string_view typed);
    void editKey(EditKey key);

    bool handlesPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, PointerEventData& data) override;
    void onCreate() override;
    void onDisable() override;
    void onFrame() override;

  private:
    void changed();
    void refreshLabel();
    bool focused_ = false;
    int caret_ = 0;
    double focusTime_ = 0;
};

}  // namespace eng
