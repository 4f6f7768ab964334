#pragma once
// The game's music: four songs composed and synthesised in code, each over a minute and
// each with its own tempo, key and mood. A song is made from a chord progression, drum,
// bass and accompaniment patterns and a melody grown from a seeded motif, arranged into
// intro, verses, choruses, a break and an outro. Mono, 32 kHz; the same samples on every
// run. Rendering one song takes a few milliseconds (notes are rendered once and reused).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace content {

struct SongInfo {
    std::string title;   ///< shown on the now-playing panel
    std::string artist;  ///< our own invented band names
    float bpm = 120;
    std::string mood;
};

class SongComposer {
  public:
    static constexpr int kRate = 32000;
    static const std::vector<SongInfo>& songs();
    /// The song's length in frames, known without making it (0 for an unknown title).
    static size_t frames(const std::string& title);
    /// The song's clip (named "song:" + title), or null for an unknown title.
    static std::shared_ptr<eng::AudioClip> make(const std::string& title);
};

}  // namespace content
