#pragma once
// LevellingSystem: cumulative experience points and the experience level made from them,
// kept in the save files. In level scenes (`InGame`) the stored values are loaded before
// the first frame; elsewhere every UpdateData reloads them, so outside a level an added
// amount only counts while nothing is stored yet. At most one level is gained per
// UpdateData; the labels are written once, before the first frame. Main thread only.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/ui/text.h"

namespace game {

class LevellingSystem final : public eng::Component {
  public:
    float ExperiencePoints = 0;            ///< cumulative; never decreases by itself
    float RequiredExperiencePoints = 500;  ///< cumulative points of the next level
    float CurrentLevel = 1;                ///< a whole number held as a float
    float XPmultiplier = 1.4f;             ///< growth of RequiredExperiencePoints per level
    bool InGame = true;
    std::shared_ptr<eng::Texture> LevelUpImage;  ///< for the scene's own use
    std::vector<eng::Ref<eng::Text>> xpTexts;
    std::vector<eng::Ref<eng::Text>> xpToGoTexts;

    void onStart() override;
    /// xpTexts show the points ("F0"); xpToGoTexts "<still needed> UNTIL LEVEL <next>".
    void Updatexp();
    /// Adds experience, applies the level rule and saves the three values.
    void UpdateData(float xp);
    /// One level up without saving (bound to a control).
    void LevelUp();

  private:
    void loadStored();
};

}  // namespace game
