#pragma once
// MusicPlayerHud: the small now-playing panel. ChangeSong shows the title and artist on
// its two labels and, outside the main menu ("MainMenu"), plays the panel's
// "ShowNotification" animation state (it pops in, holds, shrinks away); on the main menu
// the labels change silently. The panel sits under the music player's object, so it
// stays reachable across scene loads. Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/render/animator.h"
#include "platform/ui/text.h"

namespace game {

class MusicPlayerHud : public eng::Component {
  public:
    eng::Ref<eng::Text> SongName;    ///< shows the title
    eng::Ref<eng::Text> ArtistName;  ///< shows the artist
    eng::Ref<eng::Animator> animator;

    /// Shows the names and announces them.
    void ChangeSong(std::string songName, std::string artistName);

    /// How many times the show animation was started.
    int announcements() const { return announcements_; }

  private:
    int announcements_ = 0;
};

}  // namespace game
