#pragma once
// LicensePlateTextManager: the licence-plate entry screen, shaped like the name entry: every
// frame it copies the typed text into LicensePlateText and holds the field to 14
// characters; Apply stores the text ("LicensePlateText", "LicensePlateString") and sets
// "LicensePlateNameChanged". Until a text is applied the screen shows "BRNDLCV". Cars show a
// new text the next time they are created.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace game {

class LicensePlateTextManager final : public eng::Component {
  public:
    std::string LicensePlateText = "BRNDLCV";
    std::string LicensePlateString = "BRNDLCV";
    eng::Ref<eng::Text> TypingText;
    eng::Ref<eng::Text> YourLicensePlateText;
    eng::Ref<eng::InputField> InputFld;
    int LicensePlateNameChanged = 0;

    void Apply();
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
