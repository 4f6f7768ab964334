// libFuzzer target: arbitrary bytes as the content of a save file. Whatever the bytes,
// each load returns a value (the default with a warning when the file is not one); a
// value that loads is saved again and must read back as itself (a float to seven
// digits). The first four bytes, taken as a float, must be written as a JSON number text
// of the save-file form.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

#include "persistence/save_files.h"
#include "platform/app/paths.h"
#include "platform/core/log.h"
#include "platform/data/json.h"

namespace {

// One fixed folder, emptied at start: libFuzzer ends without running exit handlers, so a
// folder per run would be left behind every time.
const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "flipdrive-fuzz-save-file";
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
        std::filesystem::create_directories(d, ec);
        eng::Paths::setDataDir(d);
        return d;
    }();
    return dir;
}

void put(const uint8_t* data, size_t size) {
    std::ofstream out(folder() / "Key", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::log::LogCapture quiet(true);
    using eng::log::Level;
    using game::SaveFiles;

    put(data, size);
    quiet.clear();
    const int i = SaveFiles::loadInt("Key", 0);
    const bool intOk = quiet.count(Level::Warning) == 0;
    quiet.clear();
    const float f = SaveFiles::loadFloat("Key", 0);
    const bool floatOk = quiet.count(Level::Warning) == 0;
    quiet.clear();
    const bool b = SaveFiles::loadBool("Key", false);
    const bool boolOk = quiet.count(Level::Warning) == 0;

    if (intOk && (!SaveFiles::saveInt("Key", i) || SaveFiles::loadInt("Key", i + 1) != i)) abort();
    if (floatOk) {
        // The file keeps seven significant digits: what reads back is within that rounding.
        if (!std::isfinite(f) || !SaveFiles::saveFloat("Key", f)) abort();
        const float g = SaveFiles::loadFloat("Key", NAN);
        if (!(std::fabs(double(g) - double(f)) <=
              6e-7 * std::fabs(double(f)) + std::numeric_limits<float>::denorm_min()))
            abort();
    }
    if (boolOk && (!SaveFiles::saveBool("Key", b) || SaveFiles::loadBool("Key", !b) != b)) abort();

    if (size >= sizeof(float)) {
        float raw;
        std::memcpy(&raw, data, sizeof raw);
        const std::string text = SaveFiles::formatFloat(raw);
        if (std::isfinite(raw)) {
            const eng::Json j = eng::Json::parse(text, nullptr, false);
            if (j.is_discarded() || !j.is_number_float() ||
                text.find_first_of(".eE") == std::string::npos)
                abort();
        } else if (!text.empty()) {
            abort();
        }
    }
    return 0;
}
