#pragma once
// Where the game keeps its files. The data folder holds the preference store and the
// save files: --data-dir, else $FLIPDRIVE_DATA_DIR, else $XDG_DATA_HOME/flipdrive, else
// ~/.local/share/flipdrive. The config folder holds user overrides (input bindings):
// $XDG_CONFIG_HOME/flipdrive, else ~/.config/flipdrive.
#include <filesystem>

namespace eng {

class Paths {
  public:
    static std::filesystem::path dataDir();
    static std::filesystem::path configDir();
    /// Overrides the data folder (command line, tests); empty restores the default.
    static void setDataDir(std::filesystem::path dir);
    static void setConfigDir(std::filesystem::path dir);
    static std::filesystem::path defaultDataDir();
};

}  // namespace eng
