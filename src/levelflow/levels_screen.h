#pragma once
// LevelsScreen: the paged level list of the loaded-level flow. Each page creates
// ButtonsNumber buttons from ButtonTemplate (a resource template carrying a ButtonManager,
// a LevelLoaderButton and a ButtonAnimate) under ButtonsHolder. Position j shows the
// picture "LevelsImages/Level j+1" and the caption "Level n" (n = j + 1 + 24 × WorldNumber),
// loads host scene 1 for j < 24 and 2 after, is open up to the stored "Level" (default 1),
// pulses at it and reads "Locked" beyond it. The page count is the whole quotient
// LevelsNumber ÷ ButtonsNumber. A stored "Level" beyond the last level reads as the last.
// A missing picture hides the button's picture instead of showing a white box.
#include <string>
#include <vector>

#include "levelflow/loading_manager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

class LevelsScreen final : public eng::Component {
  public:
    int ButtonsNumber = 12;
    int LevelsNumber = 48;
    int AllowedLevelsNumber = 0;  ///< index of the first level on the current page
    int ScreenNumber = 0;         ///< current page, from 0
    int WorldNumber = 0;          ///< adds 24 × WorldNumber to the caption numbers
    std::string ButtonTemplate;   ///< resource path of the button template
    std::vector<eng::Ref<eng::GameObject>> Buttons;
    eng::Ref<eng::GameObject> ButtonsHolder;
    eng::Ref<LoadingManager> loadingManager;  ///< handed to every button
    eng::Ref<eng::Button> NextButton;
    eng::Ref<eng::Button> PreviousButton;
    eng::Ref<eng::Text> ScreensText;

    void ChangeScreen(bool Next);
    void ChangeWorldNumber(int number);
    void CheckButtons();
    void CheckScreenButtons();
    void SpawnButtons();

    int screensNumber() const { return ScreensNumber; }
    int unlockedLevel() const { return UnlockedLevel; }

    void onEnable() override;
    void onStart() override;

  private:
    int ScreensNumber = 0;
    int UnlockedLevel = 1;
};

}  // namespace game
