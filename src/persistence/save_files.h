#pragma once
// The save-file store: one small file per key at <data folder>/<key> (eng::Paths::dataDir()),
// holding the value as compact UTF-8 JSON:
// - an int as a JSON integer in decimal ("42", "-7");
// - a float rounded to at most 7 significant digits, written as the shortest decimal that
//   reads back as that rounded number, plain below 1e15 and from 1e-4 (exponent form, "1E+20",
//   outside), with ".0" appended when the text has no ".", "e" or "E" ("3.0", "0.75", "0.1");
// - a bool as true or false.
//
// Contract:
// - save replaces the file atomically (a temporary file in the same folder, then a rename):
//   a crash leaves either the old content or the new, never a part. The folder is created
//   on the first save. It returns false, with one error line, when nothing was written:
//   a key that is not a plain file name (empty, ".", "..", containing "/" or "\"), a
//   non-finite float (the old file stays), or a file-system error.
// - load returns the default (0, 0.0 or false without one) when the file does not exist;
//   when it exists but does not hold a value of the asked type (not JSON, another type, out
//   of range, empty) it logs one warning naming the key and the file and returns the default.
// - A float read back is the float nearest the 7-digit number that was written, which may
//   differ from the saved float in its last bits.
// - Main thread only; each call touches the file system, nothing is cached.
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "persistence/keys.h"

namespace game {

class SaveFiles {
  public:
    /// The folder holding the files (the data folder).
    static std::filesystem::path folder();
    /// True for keys that name a file directly inside the folder.
    static bool validKey(std::string_view key);

    static bool saveInt(std::string_view key, int value);
    static bool saveFloat(std::string_view key, float value);
    static bool saveBool(std::string_view key, bool value);

    /// The key's file exists (an invalid key logs an error and reads as absent).
    static bool exists(std::string_view key);

    /// The key's file as the game reads it (a regular file of at most 64 KiB), or false
    /// with the reason; for tools and probes that show what is stored.
    static bool readText(std::string_view key, std::string& text, std::string& why);
    /// Removes the temporary files (".<key>.<pid>.tmp") that writers which have ended left
    /// behind when they were killed mid-save; those of running processes stay. Returns how
    /// many went. The game does this once at start.
    static int removeStaleTemporaries();

    static int loadInt(std::string_view key, int defaultValue = 0);
    static float loadFloat(std::string_view key, float defaultValue = 0.0f);
    static bool loadBool(std::string_view key, bool defaultValue = false);

    // Typed access through the key table: the key's type picks the file format.
    template <class T>
    static bool save(keys::SaveFileKey<T> key, std::type_identity_t<T> value) {
        if constexpr (std::is_same_v<T, int>)
            return saveInt(key.text, value);
        else if constexpr (std::is_same_v<T, float>)
            return saveFloat(key.text, value);
        else
            return saveBool(key.text, value);
    }
    template <class T>
    static T load(keys::SaveFileKey<T> key, std::type_identity_t<T> defaultValue = T{}) {
        if constexpr (std::is_same_v<T, int>)
            return loadInt(key.text, defaultValue);
        else if constexpr (std::is_same_v<T, float>)
            return loadFloat(key.text, defaultValue);
        else
            return loadBool(key.text, defaultValue);
    }
    template <class T>
    static bool exists(keys::SaveFileKey<T> key) {
        return exists(key.text);
    }

    /// The file text of a value ("3.0" for 3.0f); empty for a non-finite float.
    static std::string formatInt(int value);
    static std::string formatFloat(float value);
    static std::string formatBool(bool value);
};

}  // namespace game
