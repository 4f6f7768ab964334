#include "audiofx/music_player.h"

#include "audiofx/music_player_hud.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/input.h"

namespace game {

REFLECT_FIELDS(MusicPlayer, Songs, Shuffle, Loop, musicPlayerHud)
REFLECT_METHODS(MusicPlayer, ChangeSong, PlaySong)

eng::Ref<MusicPlayer> MusicPlayer::musicPlayer;

bool MusicPlayer::inCharge() const {
    return musicPlayer.get() == this && !isBeingDestroyed();
}

void MusicPlayer::onCreate() {
    if (musicPlayer) {
        // Only this component goes; its object and whatever else is on it stay.
        engine().destroy(this);
        return;
    }
    musicPlayer = this;
}

void MusicPlayer::onStart() {
    if (!inCharge()) return;
    engine().keepAcrossLoads(gameObject());
    if (!audioSource) {
        audioSource = gameObject().getComponent<eng::AudioSource>();
        if (!audioSource) audioSource = &gameObject().addComponent<eng::AudioSource>();
    }
    ChangeSong();
}

void MusicPlayer::ChangeSong() {
    const int count = int(Songs.size());
    if (count == 0) return;  // nothing to play; the source stays silent
    if (Shuffle) {
        if (count == 1) {
            CurrentSongNumber = 0;
        } else {
            // "A random index until it differs from the last one", drawn in one go: a
            // uniform pick among the other songs has the same odds and always ends.
            const bool lastInRange = LatestSongNumber >= 0 && LatestSongNumber < count;
            int pick = eng::Random::range(0, lastInRange ? count - 1 : count);
            if (lastInRange && pick >= LatestSongNumber) ++pick;
            CurrentSongNumber = pick;
        }
    } else {
        // In list mode the index does not move inside the choice, so repeating until it
        // differs could never end when the caller has not moved it: wrap once and play.
        if (CurrentSongNumber >= count || CurrentSongNumber < 0) CurrentSongNumber = 0;
    }
    PlaySong();
    LatestSongNumber = CurrentSongNumber;
}

void MusicPlayer::PlaySong() {
    if (CurrentSongNumber < 0 || CurrentSongNumber >= int(Songs.size()) || !audioSource) return;
    const Song& song = Songs[size_t(CurrentSongNumber)];
    audioSource->clip = song.audioClip;
    audioSource->loop = Loop;
    SongName = song.SongName;
    ArtistName = song.ArtistName;
    audioSource->play();
    if (MusicPlayerHud* hud = musicPlayerHud.get()) hud->ChangeSong(song.SongName, song.ArtistName);
}

void MusicPlayer::onFrame() {
    if (!inCharge() || !engine().config().developerMode) return;
    const int count = int(Songs.size());
    if (eng::Input::getButtonDown("ShuffleMusic")) {
        Shuffle = !Shuffle;
        return;
    }
    if (eng::Input::getButtonDown("PausePlayMusic") && audioSource) {
        if (audioSource->isPlaying())
            audioSource->pause();
        else
            audioSource->play();
    }
    if (eng::Input::getButtonDown("NextSong")) {
        if (!Shuffle && CurrentSongNumber < count) ++CurrentSongNumber;
        ChangeSong();
    }
    if (eng::Input::getButtonDown("PreviousSong")) {
        if (!Shuffle && CurrentSongNumber >= 1) --CurrentSongNumber;
        ChangeSong();
    }
}

void MusicPlayer::onLateFrame() {
    if (!inCharge() || !audioSource || Songs.empty()) return;
    // A song follows the previous one within a frame of its end (or of a pause).
    if (!audioSource->isPlaying()) {
        if (!Shuffle) ++CurrentSongNumber;
        ChangeSong();
    }
}

}  // namespace game
