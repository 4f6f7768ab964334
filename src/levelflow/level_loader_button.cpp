/*
 * Reads a level index out of the button's own caption, stores it as the menu's choice and loads
 * the host scene. The caption is therefore working data as well as display text: LevelsScreen
 * writes it, and changing its wording changes what the button loads.
 */
#include "levelflow/level_loader_button.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "levelflow/loading_manager.h"
#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"

namespace game {

REFLECT_FIELDS(LevelLoaderButton, loadingManager, Text, sceneNumber)
REFLECT_METHODS(LevelLoaderButton, LoadLevel)

std::optional<int> levelIndexFromCaption(std::string caption) {
    // The blank after the word is removed too: "Level 12" leaves "12", while "Locked" stays whole
    // and fails the digit test below.
    const std::string word = "Level ";
    for (size_t at; (at = caption.find(word)) != std::string::npos;)
        caption.erase(at, word.size());
    // A whole decimal integer, optionally signed and surrounded by blanks, as a number
    // parser of captions would accept.
    size_t b = caption.find_first_not_of(" \t");
    size_t e = caption.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    const std::string digits = caption.substr(b, e - b + 1);
    size_t i = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // A sign with no digits after it is not a number.
    if (i >= digits.size()) return std::nullopt;
    // strtoll stops at the first character it cannot use and would read "12a" as 12, so every
    // character is checked first.
    for (size_t k = i; k < digits.size(); ++k)
        if (digits[k] < '0' || digits[k] > '9') return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // look like a failure here.
    errno = 0;
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || v - 1 < INT_MIN || v > INT_MAX) return std::nullopt;
    return int(v - 1);
}

std::optional<int> LevelLoaderButton::LevelNumber() const {
    const eng::Text* t = Text.get();
    if (!t) return std::nullopt;
    return levelIndexFromCaption(t->text);
}

void LevelLoaderButton::LoadLevel() {
    const std::optional<int> n = LevelNumber();
    if (!n) {
        eng::log::warn("LevelLoaderButton: the caption \"{}\" names no level",
                       Text ? Text->text : std::string());
        return;
    }
    eng::log::info("Loading level {}", *n);
    // Both values are saved before ChangeScene because LevelLoader reads them in the new scene.
    SaveFiles::save(keys::save::LoadedLevel, *n);
    SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
    if (!loadingManager) loadingManager = engine().findFirst<LoadingManager>();
    if (LoadingManager* m = loadingManager.get()) m->ChangeScene(sceneNumber);
}

}  // namespace game
