// libFuzzer target: arbitrary bytes as a command line (words split at NUL bytes). Parsing
// gives options or an error text; every number the runner reads comes back in its range
// or as an error, never as a wrapped or cast value.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/app/options.h"
#include "platform/app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"flipdrive"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (auto& w : words)
        argv.push_back(w.c_str());
    std::string error;
    auto opt = eng::Options::parse(int(argv.size()), argv.data(), error);
    if (!opt) {
        if (error.empty()) abort();
        return 0;
    }
    std::string bad;
    if (auto frames = opt->wholeNumber("--frames", 1, 0, int64_t(eng::kMaxRunFrames), bad))
        if (*frames < 0 || *frames > int64_t(eng::kMaxRunFrames)) abort();
    bad.clear();
    if (auto dt = opt->decimal("--dt", 0.5, 0.0001, 10, bad))
        if (!(*dt >= 0.0001 && *dt <= 10)) abort();
    bad.clear();
    if (auto seed = opt->wholeNumber("--seed", 1, 0, std::numeric_limits<int64_t>::max(), bad))
        if (*seed < 0) abort();
    return 0;
}
