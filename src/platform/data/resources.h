#pragma once
// Content on disk under the assets folder: scenes (assets/scenes/<name>.json), resources
// loaded by path as the game asks ("Levels/Level (3)" is
// assets/Resources/Levels/Level (3).json or .png), and other data files. Paths are
// relative and may not leave the folder. Parsed JSON is cached. Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/data/json.h"

namespace eng {

/// JSON nested deeper than this is refused: no scene, template or setting needs it, and
/// everything that walks a value recurses.
inline constexpr int kMaxJsonDepth = 1000;
/// The largest data file read whole (fonts, pictures, scenes).
inline constexpr long long kMaxTextFileBytes = 256ll * 1024 * 1024;

class Resources {
  public:
    /// The assets folder: $FLIPDRIVE_ASSETS, else assets/ beside or above the binary,
    /// else the source tree's assets/.
    static const std::filesystem::path& root();
    static void setRoot(std::filesystem::path root);

    /// A relative path without "..", absolute parts or NUL; the file under root().
    static std::optional<std::filesystem::path> resolve(std::string_view relative);
    static bool isSafeRelative(std::string_view relative);

    /// Reads and parses a JSON file under the assets folder (cached by path).
    static Result<std::shared_ptr<const Json>> json(std::string_view relative);
    /// Parses JSON text; the error names `sourceName`, the line and the column. Text nested
    /// more than kMaxJsonDepth levels is an error.
    static Result<Json> parse(std::string_view text, std::string_view sourceName);
    /// A resource template "Levels/Level (3)" → Resources/Levels/Level (3).json.
    static Result<std::shared_ptr<const Json>> resourceJson(std::string_view path);
    /// The file of a resource with an extension, if it exists ("LevelsImages/Level 3", ".png").
    static std::optional<std::filesystem::path> resourceFile(std::string_view path,
                                                             std::string_view extension);
    static bool resourceExists(std::string_view path);
    static void clearCache();
};

/// Reads a whole regular file of at most kMaxTextFileBytes without blocking on pipes; an
/// error names it.
Result<std::string> readTextFile(const std::filesystem::path& path);

}  // namespace eng
