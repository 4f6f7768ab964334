#pragma once
// MusicPlayerHud: the small now-playing panel. ChangeSong shows the title and artist on
// its two labels and, outside the main menu ("MainMenu"), plays the panel's
// "ShowNotification" animation state; on the main menu the labels change silently. The
// panel sits under the music player's object so it stays reachable across scene loads.
// Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/render/animator.h"

namespace game {

class MusicPlayerHud : public eng::Component {
  public:
    /// Runs the panel's "ShowNotification" state (it slides in, holds, slides out).
    eng::Ref<eng::Animator> animator;

    /// Shows the names and announces them.
    void ChangeSong(std::string songName, std::string artistName);

    const std::string& shownSongName() const { return shownSong_; }
    const std::string& shownArtistName() const { return shownArtist_; }
    /// How many times the show animation was started.
    int announcements() const { return announcements_; }

  private:
    std::string shownSong_, shownArtist_;
    int announcements_ = 0;
};

}  // namespace game
