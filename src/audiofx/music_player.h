#pragma once
// MusicPlayer: the persistent playlist player. It plays the designer's songs one after
// another, in shuffle or list order, and announces each new song on the now-playing
// panel (MusicPlayerHud). The first player created becomes `musicPlayer` and survives
// scene loads; a later one removes only its own component at creation. Music runs on real
// time, so pauses and slow motion do not touch it.
//
// Where the choice of the next song could never end, this player decides (see the .cpp):
// an empty playlist plays nothing, a one-song playlist repeats that song, and list mode
// plays the song at the index it holds even when it equals the last one (the first start
// plays song 0; "PreviousSong" on song 0 restarts it).
//
// Development controls ("ShuffleMusic", "PausePlayMusic", "NextSong", "PreviousSong")
// work in developer mode (--dev) only. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class MusicPlayerHud;

/// One playlist entry.
struct Song {
    std::string SongName;    ///< title shown on the panel
    std::string ArtistName;  ///< artist shown on the panel
    std::shared_ptr<eng::AudioClip> audioClip;
};
REFLECT_RECORD(Song, SongName, ArtistName, audioClip)

class MusicPlayer : public eng::Component {
  public:
    std::vector<Song> Songs;
    bool Shuffle = false;
    /// The chosen song repeats endlessly (the playlist then never advances by itself).
    bool Loop = false;
    eng::Ref<MusicPlayerHud> musicPlayerHud;
    /// Title and artist now playing (not designer fields).
    std::string SongName, ArtistName;

    /// The single instance; reads null when none is alive.
    static eng::Ref<MusicPlayer> musicPlayer;

    /// Chooses the next song by the selection rule and plays it.
    void ChangeSong();
    /// Plays the song at the current index at once.
    void PlaySong();

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

    int currentSongNumber() const { return CurrentSongNumber; }
    int latestSongNumber() const { return LatestSongNumber; }
    eng::AudioSource* source() const { return audioSource.get(); }

  private:
    bool inCharge() const;
    eng::Ref<eng::AudioSource> audioSource;
    int CurrentSongNumber = 0;
    int LatestSongNumber = 0;
};

}  // namespace game
