/*
 * Turns single values into short JSON texts and back, one file per key. A save goes through a key
 * check and a format function to writeFile, which fills a temporary file and renames it over the
 * target. A load goes through loadValue, which chains the key check, readFile, the JSON parse and
 * a converter for the type, and falls back to the default at whichever step fails. The facility at
 * the end sweeps old temporaries at engine start, before the first save.
 */
#include "persistence/save_files.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/numbers.h"
#include "platform/storage/web_sync.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/log.h"
#include "platform/data/json.h"

namespace game {
namespace fs = std::filesystem;
namespace {

// A value file is a few bytes; anything far bigger is not ours, and reading it whole would
// only stall the frame.
constexpr off_t kMaxFileBytes = 64 * 1024;

// Logs the refusal itself, naming the action, so callers just return false or their default.
// readText asks validKey directly instead and reports through its why argument.
bool checkKey(std::string_view key, const char* action) {
    if (SaveFiles::validKey(key)) return true;
    eng::log::error(
        "cannot {} save file \"{}\": a key must be a plain file name (not empty, "
        "\".\" or \"..\", without \"/\" or \"\\\")",
        action, key);
    return false;
}

// write may take fewer bytes than offered, so the loop goes on from done: if 4 of 10 bytes are
// taken, the next call offers the 6 from offset 4. A call interrupted by a signal is simply
// repeated.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool writeFile(std::string_view key, const std::string& text) {
    const fs::path dir = SaveFiles::folder();
    const fs::path target = dir / fs::path(key);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        eng::log::error("cannot save \"{}\": cannot create the folder {}: {}", key, dir.string(),
                        ec.message());
        return false;
    }
    // The rename replaces the file in one step, so a reader (or a crash) never meets half a
    // value. The temporary name carries the process id so two running games do not share it.
    const fs::path temp =
        dir / ("." + std::string(key) + "." + std::to_string(::getpid()) + ".tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        eng::log::error("cannot save \"{}\" to {}: {}", key, target.string(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, text);
    // Kept now because close may overwrite errno before the error line is built.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // The tests short-circuit: rename runs only after a full write and a successful close, so a
    // failure before it leaves the old file in place. errno is copied before unlink can change it.
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = !written ? writeErrno : errno;
        ::unlink(temp.c_str());
        eng::log::error("cannot save \"{}\" to {}: {}", key, target.string(), std::strerror(err));
        return false;
    }
    // Reached only once the new file stands under its final name.
    eng::persistWrites();
    return true;
}

// Missing is kept apart from Failed because loadValue stays silent for the first and warns for the
// second.
enum class Read { Ok, Missing, Failed };

Read readFile(const fs::path& path, std::string& out, std::string& why) {
    // Not blocking: a named pipe in place of the file must not stall the game until some
    // writer comes; its type is checked right after.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;
        why = std::strerror(errno);
        return Read::Failed;
    }
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file that is read below. A
    // file of exactly 65536 bytes still passes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        why = !S_ISREG(st.st_mode) ? "not a regular file" : "far too large for a value";
        ::close(fd);
        return Read::Failed;
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return Read::Failed;
        }
        // End of file came before the size fstat reported, so the file shrank meanwhile; the
        // resize after the loop cuts off the bytes that were not filled.
        if (n == 0) break;
        done += size_t(n);
    }
    out.resize(done);
    ::close(fd);
    return Read::Ok;
}

// Reads the key's file and hands its JSON to `convert`; the default comes back for a missing
// file (the first-run case, silent) and, with one warning, for anything unreadable.
template <class T, class Convert>
T loadValue(std::string_view key, T def, const char* what, Convert convert) {
    if (!checkKey(key, "load")) return def;
    const fs::path path = SaveFiles::folder() / fs::path(key);
    std::string text, why;
    switch (readFile(path, text, why)) {
        case Read::Missing:
            return def;
        case Read::Failed:
            eng::log::warn("save file \"{}\" ({}) cannot be read ({}); using the default", key,
                           path.string(), why);
            return def;
        case Read::Ok:
            break;
    }
    // Without exceptions a syntax error gives a discarded value, so broken or empty text ends at
    // the warning below, just as a converter's nullopt does.
    const eng::Json j = eng::Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_discarded()) {
        if (std::optional<T> v = convert(j)) return *v;
    }
    eng::log::warn("save file \"{}\" ({}) does not hold {}; using the default", key, path.string(),
                   what);
    return def;
}

}  // namespace

fs::path SaveFiles::folder() {
    return eng::Paths::dataDir();
}

bool SaveFiles::readText(std::string_view key, std::string& text, std::string& why) {
    if (!validKey(key)) return why = "not a save-file key", false;
    switch (readFile(folder() / fs::path(key), text, why)) {
        case Read::Ok:
            return true;
        case Read::Missing:
            why = "no such file";
            return false;
        case Read::Failed:
            return false;
    }
    return false;
}

int SaveFiles::removeStaleTemporaries() {
    std::error_code ec;
    int removed = 0;
    // Errors arrive in ec instead of being thrown, so a folder that does not exist yet ends the
    // loop at once and the result is 0.
    for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        // ".<key>.<pid>.tmp": the pid is the digits between the last two dots.
        const std::string name = it->path().filename().string();
        if (name.size() < 7 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // The search starts just before ".tmp". In ".Coins.123.tmp" (14 characters) it starts at
        // index 9 and finds the dot at 6, and the 14 - 4 - 6 - 1 = 3 characters after it are
        // "123". A dot at index 0 means there is no key part.
        const size_t dot = name.rfind('.', name.size() - 5);
        if (dot == 0 || dot == std::string::npos) continue;
        const std::string digits = name.substr(dot + 1, name.size() - 4 - dot - 1);
        // At most nine digits keeps the value within 999999999, so neither stol nor a 32-bit pid_t
        // can overflow.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists; ESRCH means it does
        // not. Zero is ruled out first because kill would take it as the caller's own process
        // group.
        const pid_t pid = pid_t(std::stol(digits));
        // A process that still runs (or that we may not signal) may be writing it.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        if (it->is_regular_file(rm) && fs::remove(it->path(), rm)) ++removed;
    }
    if (removed > 0)
        eng::log::info("removed {} temporary save file(s) left by a game that was stopped", removed);
    return removed;
}

bool SaveFiles::validKey(std::string_view key) {
    // The explicit length 3 keeps the NUL in the set, where a plain literal would end before it. A
    // NUL inside a key would cut the path short when it is passed to open.
    return !key.empty() && key != "." && key != ".." &&
           key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string SaveFiles::formatInt(int value) {
    return std::to_string(value);
}

std::string SaveFiles::formatBool(bool value) {
    return value ? "true" : "false";
}

std::string SaveFiles::formatFloat(float value) {
    if (!std::isfinite(value)) return {};
    // First round the float to seven significant digits, then print the double nearest that
    // decimal in its shortest round-trip form: 0.1f (0.100000001490116...) is written 0.1.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", double(value));
    const eng::ShortestDecimal d = eng::shortestDecimal(std::strtod(buf, nullptr));
    std::string text = d.negative ? "-" : "";
    // The digits carry no point, and exponent is the power of ten of the first one. 1234.5 gives
    // "12345" and 3, so the point goes after four digits; 300 gives "3" and 2, so two zeros are
    // appended; 0.00015 gives "15" and -4, so three zeros follow "0.".
    const int n = int(d.digits.size());
    if (d.exponent >= 15 || d.exponent < -4) {
        // "1E+20", "1.5E-05"
        text += d.digits.substr(0, 1);
        if (n > 1) text += "." + d.digits.substr(1);
        std::snprintf(buf, sizeof buf, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
        text += buf;
    } else if (d.exponent < 0) {
        text += "0." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    } else if (d.exponent + 1 >= n) {
        text += d.digits + std::string(size_t(d.exponent + 1 - n), '0');
    } else {
        text += d.digits.substr(0, size_t(d.exponent + 1)) + "." + d.digits.substr(size_t(d.exponent + 1));
    }
    // Marks whole numbers as floats: "300" becomes "300.0", while "1E+20" already has its E and
    // stays.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

bool SaveFiles::saveInt(std::string_view key, int value) {
    return checkKey(key, "save") && writeFile(key, formatInt(value));
}

bool SaveFiles::saveFloat(std::string_view key, float value) {
    if (!checkKey(key, "save")) return false;
    // Tested before writing because formatFloat returns an empty text for such values, and storing
    // that would replace a good value with a file that only loads as the default.
    if (!std::isfinite(value)) {
        eng::log::error("cannot save \"{}\": {} is not a finite number; the file is kept as it was",
                        key, value);
        return false;
    }
    return writeFile(key, formatFloat(value));
}

bool SaveFiles::saveBool(std::string_view key, bool value) {
    return checkKey(key, "save") && writeFile(key, formatBool(value));
}

bool SaveFiles::exists(std::string_view key) {
    if (!checkKey(key, "test")) return false;
    std::error_code ec;
    // Only a regular file counts, so a directory of that name reads as absent, and so does a
    // file-system error. True does not promise that the content will load.
    return fs::is_regular_file(folder() / fs::path(key), ec);
}

int SaveFiles::loadInt(std::string_view key, int def) {
    return loadValue<int>(key, def, "an integer", [](const eng::Json& j) -> std::optional<int> {
        using L = std::numeric_limits<int>;
        // The parser keeps non-negative integers as unsigned and negative ones as signed.
        // is_number_integer is true for both, so the unsigned case must come first. 2147483648 is
        // one above the largest int and gives the default.
        if (j.is_number_unsigned()) {
            const auto v = j.get<uint64_t>();
            if (v <= uint64_t(L::max())) return int(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<int64_t>();
            if (v >= L::min() && v <= L::max()) return int(v);
        } else if (j.is_number_float()) {
            // A whole number written with a fraction or exponent ("3.0", "1e2") still is one.
            const double v = j.get<double>();
            // The range is tested before the cast because converting a double that does not fit an
            // int is undefined. 2.5 differs from its floor and is refused.
            if (std::isfinite(v) && v == std::floor(v) && v >= L::min() && v <= L::max())
                return int(v);
        }
        return std::nullopt;
    });
}

float SaveFiles::loadFloat(std::string_view key, float def) {
    return loadValue<float>(key, def, "a number", [](const eng::Json& j) -> std::optional<float> {
        // Integers are accepted too, so a file holding 3 loads as 3.0f.
        if (!j.is_number()) return std::nullopt;
        const double v = j.get<double>();
        // The largest float is itself saved as 3.402823E+38, rounded down, so it passes this limit
        // when read back.
        if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
            return std::nullopt;
        return float(v);
    });
}

bool SaveFiles::loadBool(std::string_view key, bool def) {
    return loadValue<bool>(key, def, "true or false",
                           [](const eng::Json& j) -> std::optional<bool> {
                               // No conversion is attempted: 1 or a quoted "true" gives the
                               // default with a warning.
                               if (!j.is_boolean()) return std::nullopt;
                               return j.get<bool>();
                           });
}

}  // namespace game

// Once per engine start, before anything saves: the leftovers of killed writers go.
FD_FACILITY("save-files", 5, [](eng::Engine&, const eng::Options&) {
    // The count is not used, and the facility returns true whatever the sweep found.
    game::SaveFiles::removeStaleTemporaries();
    return true;
})
