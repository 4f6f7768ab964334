// libFuzzer target: arbitrary bytes as prefs.sqlite. The store opens whatever it finds: a
// store of ours is used, anything else is moved aside byte for byte (never written to
// first) and a fresh store starts; reads and writes then work either way.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/preference_store.h"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        // Every run commits to the store; on a memory file system that costs no disk sync
        // (some 25 times the runs a second).
        std::error_code shm;
        const auto base = std::filesystem::is_directory("/dev/shm", shm)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        auto d = base / "flipdrive-fuzz-preference-file";
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
        return d;
    }();
    return dir;
}

std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::log::LogCapture quiet(true);
    quiet.clear();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    std::filesystem::create_directories(folder(), ec);
    const auto file = folder() / "prefs.sqlite";
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << input;
    {
        eng::PreferenceStore store(file);
        store.setInt("Coins", 5);
        if (store.getInt("Coins") != 5) abort();
        (void)store.getString("PlayerName");
    }
    // A file moved aside is the input exactly.
    for (const auto& e : std::filesystem::directory_iterator(folder())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos && bytesOf(e.path()) != input)
            abort();
    }
    return 0;
}
