#pragma once
// AudioClipLibrary: clips by name for scenes and code. Named clips ("sound:Backfire",
// "song:Night Drive") come from factories that content code registers at start-up; each is
// made on first use and then cached for the process. Any other name is a WAV file path
// under the assets folder ("Audio/Click.wav"), also cached. Scene fields of type
// std::shared_ptr<AudioClip> read either form ("clip": "sound:Backfire"). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/result.h"

namespace eng {

class AudioClipLibrary {
public:
    using Factory = std::function<std::shared_ptr<AudioClip>()>;
    /// Registers a named clip; a later registration of the same name replaces it.
    static void add(std::string name, Factory factory);
    /// The named clip or WAV file; an error names what is missing or malformed.
    static Result<std::shared_ptr<AudioClip>> get(std::string_view name);
    /// Registered names, in registration order.
    static std::vector<std::string> names();
    static bool has(std::string_view name);
};

}  // namespace eng
