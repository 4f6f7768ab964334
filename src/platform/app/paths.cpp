/*
 * Picks the data and config folders: an override first, then environment variables, then a folder
 * under home.
 */
#include "platform/app/paths.h"

#include <cstdlib>

namespace eng {
namespace fs = std::filesystem;
namespace {
fs::path g_data, g_config;

fs::path home() {
    const char* h = std::getenv("HOME");
    // An unset or empty HOME would otherwise give paths relative to the working directory.
    return h && *h ? fs::path(h) : fs::path("/tmp");
}
}  // namespace

fs::path Paths::defaultDataDir() {
    if (const char* d = std::getenv("FLIPDRIVE_DATA_DIR"); d && *d) return d;
    // A relative XDG path is ignored, as the XDG specification asks; FLIPDRIVE_DATA_DIR is taken
    // as given.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
        return fs::path(x) / "flipdrive";
    return home() / ".local" / "share" / "flipdrive";
}

fs::path Paths::dataDir() {
    return g_data.empty() ? defaultDataDir() : g_data;
}

fs::path Paths::configDir() {
    if (!g_config.empty()) return g_config;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute())
        return fs::path(x) / "flipdrive";
    return home() / ".config" / "flipdrive";
}

void Paths::setDataDir(fs::path dir) {
    g_data = std::move(dir);
}
void Paths::setConfigDir(fs::path dir) {
    g_config = std::move(dir);
}

}  // namespace eng
