#include "content/audio_content.h"

#include <cstdio>
#include <filesystem>

#include "content/song_composer.h"
#include "content/sound_effects.h"
#include "platform/app/facility.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/core/log.h"

FD_OPTION("--export-audio", "DIR",
          "write every synthesised sound and song as WAV into DIR and exit")

namespace content {

bool AudioContent::registerAll() {
    static const bool done = [] {
        for (const std::string& n : SoundEffects::names())
            // Made when first played on a sound card: a level's start no longer synthesises
            // every effect. The length is known at once, so the null device never makes one.
            eng::AudioClipLibrary::add("sound:" + n, [n] {
                return std::make_shared<eng::AudioClip>(
                    "sound:" + n, 1, SoundEffects::kRate, SoundEffects::frames(n), [n] {
                    auto made = SoundEffects::make(n);
                    return made ? made->takeSamples() : std::vector<float>{};
                });
            });
        for (const SongInfo& s : SongComposer::songs())
            // Songs are made when first played, not while the scene that lists them loads.
            // Its length is known at once: a voice that nobody hears never needs the samples.
            eng::AudioClipLibrary::add("song:" + s.title, [t = s.title] {
                return std::make_shared<eng::AudioClip>(
                    "song:" + t, 1, SongComposer::kRate, SongComposer::frames(t), [t] {
                        auto made = SongComposer::make(t);
                        return made ? made->takeSamples() : std::vector<float>{};
                    });
            });
        return true;
    }();
    return done;
}

void AudioContent::warmEffects() {
    registerAll();
    for (const std::string& n : SoundEffects::names())
        (void)eng::AudioClipLibrary::get("sound:" + n);
}

eng::Result<int> AudioContent::exportAll(const std::filesystem::path& dir) {
    registerAll();
    // Only the folder itself is made: a missing parent is more likely a typing mistake.
    std::error_code ec;
    std::filesystem::create_directory(dir, ec);
    if (ec) return eng::Result<int>::failure(dir.string() + ": cannot be created: " + ec.message());
    if (!std::filesystem::is_directory(dir, ec))
        return eng::Result<int>::failure(dir.string() + ": is not a folder");
    int written = 0;
    for (const std::string& name : eng::AudioClipLibrary::names()) {
        auto clip = eng::AudioClipLibrary::get(name);
        if (!clip.ok()) return eng::Result<int>::failure(clip.error());
        // "sound:HardCrash" → "sound-HardCrash.wav"; titles keep their spaces.
        std::string file = name;
        for (char& c : file)
            if (c == ':' || c == '/') c = '-';
        auto w = clip.value()->writeWav(dir / (file + ".wav"));
        if (!w.ok()) return eng::Result<int>::failure(w.error());
        ++written;
    }
    return written;
}

int AudioContent::exportCommand(const std::string& dir) {
    if (dir.empty()) {
        std::fprintf(stderr, "flipdrive: --export-audio needs a folder\n");
        return 2;
    }
    // The folder is made, but not a missing parent: a mistyped path is refused.
    const std::filesystem::path folder(dir);
    std::error_code ec;
    if (folder.has_parent_path() && !std::filesystem::is_directory(folder.parent_path(), ec)) {
        std::fprintf(stderr, "flipdrive: --export-audio: %s cannot be created: the folder %s does not exist\n",
                     dir.c_str(), folder.parent_path().c_str());
        return 2;
    }
    auto r = exportAll(dir);
    if (!r.ok()) {
        eng::log::error("export-audio: {}", r.error());
        return 1;
    }
    std::printf("wrote %d WAV files to %s\n", r.value(), dir.c_str());
    return 0;
}

[[maybe_unused]] static const bool kRegistered = AudioContent::registerAll();

}  // namespace content

FD_FACILITY("audio-content", 31, [](eng::Engine&, const eng::Options&) {
    // The clips are only registered here; each is made the first time it plays.
    content::AudioContent::registerAll();
    return true;
})
