#pragma once
// The game's synthesised sounds and songs, made available by name to scenes and code:
// "sound:<Name>" for every effect of SoundEffects and "song:<Title>" for every song of
// SongComposer (AudioClipLibrary). Effects are made when the audio facility starts, songs
// the first time they are asked for; both are then cached for the process.
// `flipdrive --export-audio DIR` writes them all as WAV files and exits. Main thread only.
#include <filesystem>
#include <string>

#include "platform/core/result.h"

namespace content {

class AudioContent {
  public:
    /// Registers the names (idempotent; runs at static initialisation).
    static bool registerAll();
    /// Makes every effect now (the first engine's start-up).
    static void warmEffects();
    /// Writes every effect and song as 16-bit WAV into `dir` (created if missing);
    /// returns how many files were written.
    static eng::Result<int> exportAll(const std::filesystem::path& dir);
    /// The command-line entry: exit code 0 on success, 1 with an error line otherwise.
    static int exportCommand(const std::string& dir);
};

}  // namespace content
