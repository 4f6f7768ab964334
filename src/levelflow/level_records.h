#pragma once
// Plain records of the level flow kept with the scenes for designers: which mode a scene
// plays, and numbered loading pictures and tips. No operation reads them.
#include <memory>
#include <string>

#include "platform/data/reflect.h"
#include "platform/render/texture.h"

namespace game {

struct LevelLoadingClass {
    std::string sceneName;
    std::string ModeName;
    int ModeNumber = 0;
};
REFLECT_RECORD(LevelLoadingClass, sceneName, ModeName, ModeNumber)

struct LoadingLevelsImages {
    std::shared_ptr<eng::Texture> image;
    int imageNumber = 0;
};
REFLECT_RECORD(LoadingLevelsImages, image, imageNumber)

struct LoadingLevelsTexts {
    std::string tip;
    int TipNumber = 0;
};
REFLECT_RECORD(LoadingLevelsTexts, tip, TipNumber)

}  // namespace game
