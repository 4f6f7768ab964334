/*
 * Writes a song's names to the labels, then lets the active scene decide whether the panel is also
 * animated and the announcement counted.
 */
#include "audiofx/music_player_hud.h"

#include "platform/data/scene_manager.h"

namespace game {

REFLECT_FIELDS(MusicPlayerHud, SongName, ArtistName, animator)

void MusicPlayerHud::ChangeSong(std::string songName, std::string artistName) {
    if (eng::Text* t = SongName.get()) t->text = std::move(songName);
    if (eng::Text* t = ArtistName.get()) t->text = std::move(artistName);
    // With no current scene manager the menu test fails and the panel is announced.
    auto* scenes = eng::SceneManager::current();
    if (scenes && scenes->activeSceneName() == "MainMenu") return;  // labels only, no show
    ++announcements_;
    if (eng::Animator* a = animator.get()) a->play("ShowNotification");
}

}  // namespace game
