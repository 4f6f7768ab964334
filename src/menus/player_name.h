#pragma once
// PlayerName: the player-name entry screen. Every frame it copies what is typed
// (TypingText, the entry field's label) into NameText and holds the field to 14
// characters. Apply stores the name ("PlayerName", "PlayerNameString") and sets
// "NameChanged"; labels show "Player" until a name has been applied. A name that is empty
// or only spaces is refused and the current name stays. Names are shown as typed: labels
// have no markup, so nothing typed is interpreted.
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace game {

/// The limit of a typed name or plate text, in characters.
inline constexpr int kNameCharacterLimit = 14;
/// True for text with nothing but spaces (or nothing at all).
bool isBlankName(std::string_view text);

class PlayerName final : public eng::Component {
  public:
    std::string NameText = "Player Name";
    std::string PlayerNameString = "Player";
    eng::Ref<eng::Text> TypingText;
    eng::Ref<eng::Text> YourNameText;
    eng::Ref<eng::InputField> InputFld;
    int NameChanged = 0;

    void Apply();
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
