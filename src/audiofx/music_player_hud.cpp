#include "audiofx/music_player_hud.h"

#include "platform/data/scene_manager.h"

namespace game {

REFLECT_FIELDS(MusicPlayerHud, animator)

void MusicPlayerHud::ChangeSong(std::string songName, std::string artistName) {
    shownSong_ = std::move(songName);
    shownArtist_ = std::move(artistName);
    auto* scenes = eng::SceneManager::current();
    const bool mainMenu = scenes && scenes->activeSceneName() == "MainMenu";
    if (mainMenu) return;  // on the main menu the labels change silently
    ++announcements_;
    if (eng::Animator* a = animator.get()) a->play("ShowNotification");
}

}  // namespace game
