/*
 * Shows the level selection one page at a time, building the page's buttons from a template.
 * onStart works out the page count and the highest open level, which CheckButtons and
 * CheckScreenButtons then rely on. A page change destroys the old buttons and spawns new ones,
 * each given a picture, a caption, a host scene and a locked or open state. Indices count from 0,
 * while names, captions and pictures count from 1.
 */
#include "levelflow/levels_screen.h"

#include <algorithm>

#include "levelflow/level_loader_button.h"
#include "menus/button_animate.h"
#include "menus/button_manager.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"

namespace game {

REFLECT_FIELDS(LevelsScreen, ButtonsNumber, LevelsNumber, AllowedLevelsNumber, ScreenNumber,
               WorldNumber, ButtonTemplate, Buttons, ButtonsHolder, loadingManager, NextButton,
               PreviousButton, ScreensText)
REFLECT_METHODS(LevelsScreen, ChangeScreen, ChangeWorldNumber, CheckButtons, CheckScreenButtons,
                SpawnButtons)

namespace {

/// The level picture of a position, or null when the picture is missing or unreadable.
std::shared_ptr<eng::Texture> levelPicture(int number) {
    const std::string path = "LevelsImages/Level " + std::to_string(number);
    // A .png is preferred to a .jpg of the same name; with neither, the result is null and the
    // caller turns the image off.
    auto file = eng::Resources::resourceFile(path, ".png");
    if (!file) file = eng::Resources::resourceFile(path, ".jpg");  // the shipped pictures
    if (!file) return nullptr;
    auto tex = eng::Texture::fromFile(*file);
    if (!tex) {
        eng::log::warn("level picture \"{}\": {}", path, tex.error());
        return nullptr;
    }
    return tex.value();
}

}  // namespace

// Replays the animation of buttons that already exist when the screen is shown again; SpawnButtons
// animates new ones itself.
void LevelsScreen::onEnable() {
    for (auto& b : Buttons)
        if (b)
            if (auto* a = b->getComponent<ButtonAnimate>()) a->Animate();
}

void LevelsScreen::onStart() {
    // Only full pages count: 48 levels at 12 buttons give 4 screens. The test avoids a division by
    // zero.
    ScreensNumber = ButtonsNumber > 0 ? LevelsNumber / ButtonsNumber : 0;
    UnlockedLevel = SaveFiles::load(keys::save::Level, keys::defaults::Level);
    // Progress past the last level (every level finished) opens them all and marks the last.
    if (LevelsNumber > 0 && UnlockedLevel > LevelsNumber - 1) UnlockedLevel = LevelsNumber - 1;
    CheckButtons();
    CheckScreenButtons();
}

void LevelsScreen::CheckButtons() {
    for (auto& b : Buttons)
        if (b) engine().destroy(b.get());
    // The references are dropped along with the destroyed objects, so the list holds just the page
    // that SpawnButtons adds.
    Buttons.clear();
    SpawnButtons();
}

void LevelsScreen::CheckScreenButtons() {
    // Screens count from 0, so with 4 screens the last is 3 and Next is switched off there.
    if (NextButton) NextButton->interactable = ScreenNumber < ScreensNumber - 1;
    if (PreviousButton) PreviousButton->interactable = ScreenNumber > 0;
    if (ScreensText)
        ScreensText->text = std::to_string(ScreenNumber + 1) + " / " + std::to_string(ScreensNumber);
}

void LevelsScreen::SpawnButtons() {
    if (ButtonsNumber <= 0) return;
    // Screen 2 with 12 buttons starts at index 24 and runs to 35.
    const int first = ScreenNumber * ButtonsNumber;
    AllowedLevelsNumber = first;
    eng::Transform* holder = ButtonsHolder ? &ButtonsHolder->transform() : nullptr;
    for (int j = first; j < first + ButtonsNumber; ++j) {
        eng::GameObject* button = eng::instantiateTemplate(engine(), ButtonTemplate, holder);
        if (!button) return;  // the template is missing: reported once by the loader
        button->setName("Level " + std::to_string(j + 1));
        Buttons.emplace_back(button);
        auto* parts = button->getComponent<ButtonManager>();
        // Each world shifts the number by 24: index 0 in world 1 reads "Level 25", which
        // LevelLoaderButton turns back into level index 24.
        const std::string caption = "Level " + std::to_string(j + 1 + 24 * WorldNumber);
        if (parts) {
            if (parts->image) {
                parts->image->sprite = levelPicture(j + 1);
                // Without a picture the image component is disabled, so it does not draw with an
                // empty sprite.
                parts->image->setEnabled(parts->image->sprite != nullptr);
            }
            if (parts->button) parts->button->interactable = true;
            if (parts->text) parts->text->text = caption;
        }
        if (auto* loader = button->getComponent<LevelLoaderButton>()) {
            loader->loadingManager = loadingManager;
            loader->sceneNumber = j < 24 ? 1 : 2;
        }
        auto* animate = button->getComponent<ButtonAnimate>();
        if (animate) animate->Animate();
        // The highest open level is the one marked with the custom animation.
        if (j == UnlockedLevel && animate) animate->CustomAnimation = true;
        if (j > UnlockedLevel && parts) {
            // This replaces the numbered caption, so LevelLoaderButton finds no level in it and
            // would load nothing even if called.
            if (parts->text) parts->text->text = "Locked";
            if (parts->button) parts->button->interactable = false;
        }
    }
}

void LevelsScreen::ChangeScreen(bool Next) {
    // The page number is not limited here; its range depends on the Next and Previous buttons that
    // CheckScreenButtons switches off at the ends.
    ScreenNumber += Next ? 1 : -1;
    CheckButtons();
    CheckScreenButtons();
}

void LevelsScreen::ChangeWorldNumber(int number) {
    // Buttons already on screen keep their captions until CheckButtons rebuilds them.
    WorldNumber = number;
}

}  // namespace game
