/*
 * Checks the save files, where each key is one small JSON file in the data folder, from the exact
 * bytes written to the handling of damaged contents. The fixture's text() and put() go round
 * SaveFiles and touch the bytes directly, so writing and reading are tested apart from each other.
 * Later tests cover the typed keys and compare the files with the separate preference store, which
 * shares some key names. Tests that move the data folder put it back at the end, because the
 * folder is set for the whole program and not for one object.
 */
#include "persistence/save_files.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/app/paths.h"
#include "support/engine_fixture.h"

namespace {

using eng::log::Level;
using game::SaveFiles;
namespace fs = std::filesystem;
namespace keys = game::keys;

class SaveFilesTest : public test::EngineFixture {
  protected:
    // Reads in binary so that line endings and stray bytes show as they are. A missing file gives
    // an empty string, not an error.
    std::string text(const std::string& key) const {
        std::ifstream in(dataDir() / key, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Truncates first, so a shorter text leaves nothing of a longer one behind.
    void put(const std::string& key, const std::string& bytes) const {
        std::ofstream out(dataDir() / key, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    /// Every file in the data folder except the preference store's.
    std::vector<std::string> files() const {
        // The preference store's files are matched by prefix because SQLite may keep side files
        // next to the database. The result is sorted since a directory is listed in no fixed
        // order.
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dataDir())) {
            auto name = e.path().filename().string();
            if (!name.starts_with("prefs.sqlite") && name != "config") out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SaveFilesTest, FileTextsAreCompactJson) {
    enum Kind { Int, Float, Bool };
    struct Case {
        const char* key;
        Kind kind;
        // A double holds each int and float of the table exactly, the sign of −0.0 included, so
        // the casts back lose nothing.
        double value;
        const char* expected;
    };
    // Many rows reuse the key F, so each save must replace the whole file: "1E+15" follows the
    // longer "999999900000000.0", and a leftover tail would show. For the seven digits, 16777216
    // rounds to 1677722 and one more place, which is filled with a zero: 16777220.
    const Case cases[] = {
        {"Coins", Float, 3.0f, "3.0"},
        {"Senstivity", Float, 0.75f, "0.75"},
        {"F", Float, 0.1f, "0.1"},
        {"F", Float, 0.0f, "0.0"},
        {"F", Float, -0.0f, "-0.0"},
        {"F", Float, -2.5f, "-2.5"},
        {"F", Float, 500.0f, "500.0"},
        {"F", Float, 1.0f / 3.0f, "0.3333333"},
        {"F", Float, 2.0f / 3.0f, "0.6666667"},
        // Seven significant digits at most, also for whole numbers.
        {"F", Float, 16777216.0f, "16777220.0"},
        {"F", Float, 123456789.0f, "123456800.0"},
        {"F", Float, 1e14f, "100000000000000.0"},
        // From 10^15 on the number format writes an exponent; just below it, digits.
        {"F", Float, 9.999999e14f, "999999900000000.0"},
        {"F", Float, 1e15f, "1E+15"},
        {"F", Float, 5.5e15f, "5.5E+15"},
        {"F", Float, 9.999999e15f, "9.999999E+15"},
        {"F", Float, 1e20f, "1E+20"},
        {"F", Float, 0.0001f, "0.0001"},
        {"F", Float, 0.000015f, "1.5E-05"},
        {"F", Float, std::numeric_limits<float>::max(), "3.402823E+38"},
        {"LoadedLevelMainMenu", Bool, 1, "true"},
        {"B", Bool, 0, "false"},
        {"Level", Int, 12, "12"},
        {"I", Int, -7, "-7"},
        {"I", Int, 0, "0"},
        {"I", Int, std::numeric_limits<int>::min(), "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const bool saved = c.kind == Int     ? SaveFiles::saveInt(c.key, int(c.value))
                           : c.kind == Float ? SaveFiles::saveFloat(c.key, float(c.value))
                                             : SaveFiles::saveBool(c.key, c.value != 0);
        ASSERT_TRUE(saved);
        EXPECT_EQ(text(c.key), c.expected);
    }
    // Rounding a value to seven digits is normal and must not be logged.
    EXPECT_EQ(logs().count(Level::Warning) + logs().count(Level::Error), 0);
}

TEST_F(SaveFilesTest, ValuesReadBackAsWritten) {
    SaveFiles::saveInt("I", std::numeric_limits<int>::max());
    SaveFiles::saveFloat("F", 0.1f);
    SaveFiles::saveFloat("Third", 1.0f / 3.0f);
    SaveFiles::saveBool("B", true);
    EXPECT_EQ(SaveFiles::loadInt("I"), std::numeric_limits<int>::max());
    // Compared exactly: the file says "0.1", and the float nearest to that is the very one that
    // was saved.
    EXPECT_EQ(SaveFiles::loadFloat("F"), 0.1f);
    // The file keeps seven digits, so the float comes back as the nearest to 0.3333333.
    EXPECT_EQ(SaveFiles::loadFloat("Third"), 0.3333333f);
    EXPECT_TRUE(SaveFiles::loadBool("B"));
    EXPECT_TRUE(SaveFiles::exists("I"));
}

TEST_F(SaveFilesTest, MissingFilesReadTheDefaultSilently) {
    EXPECT_FALSE(SaveFiles::exists("TouchLayout"));
    EXPECT_EQ(SaveFiles::loadInt("TouchLayout"), 0);
    EXPECT_EQ(SaveFiles::loadInt("Level", 1), 1);
    EXPECT_EQ(SaveFiles::loadFloat("Coins"), 0.0f);
    EXPECT_EQ(SaveFiles::loadFloat("Senstivity", 0.75f), 0.75f);
    EXPECT_FALSE(SaveFiles::loadBool("LoadedLevelMainMenu"));
    EXPECT_TRUE(SaveFiles::loadBool("X", true));
    // The log must be completely empty, since a missing file is the normal state of a new
    // installation.
    EXPECT_EQ(logs().lines().size(), 0u);
}

TEST_F(SaveFilesTest, TheFolderIsCreatedOnTheFirstSave) {
    // Two folder levels are missing, so the save has to create the whole path and not just the
    // last folder.
    const fs::path nested = dataDir() / "new" / "deeper";
    eng::Paths::setDataDir(nested);
    EXPECT_FALSE(SaveFiles::exists("Level"));
    EXPECT_FALSE(fs::exists(nested));  // reading creates nothing
    ASSERT_TRUE(SaveFiles::saveInt("Level", 4));
    EXPECT_EQ(SaveFiles::loadInt("Level"), 4);
    EXPECT_TRUE(fs::is_regular_file(nested / "Level"));
    // Put back so that whatever runs after this test finds the fixture's folder again.
    eng::Paths::setDataDir(dataDir());
}

TEST_F(SaveFilesTest, ADeletedFileReadsAsItsDefault) {
    SaveFiles::saveInt("Difficulty", 3);
    EXPECT_EQ(SaveFiles::loadInt("Difficulty", 1), 3);
    fs::remove(dataDir() / "Difficulty");
    EXPECT_FALSE(SaveFiles::exists("Difficulty"));
    EXPECT_EQ(SaveFiles::loadInt("Difficulty", 1), 1);
}

TEST_F(SaveFilesTest, ReplacingLeavesNoTemporaryFiles) {
    // Repeated saves of one key would each leave a file behind if the replacement were not cleaned
    // up. The exact listing below catches any extra name.
    for (int i = 0; i < 20; ++i)
        SaveFiles::saveInt("AdTime", i);
    SaveFiles::saveFloat("Coins", 1);
    EXPECT_EQ(files(), (std::vector<std::string>{"AdTime", "Coins"}));
    EXPECT_EQ(SaveFiles::loadInt("AdTime"), 19);
}

TEST_F(SaveFilesTest, UnreadableContentsGiveTheDefaultWithOneWarning) {
    enum Kind { Int, Float, Bool };
    struct Case {
        const char* name;
        std::string content;
        Kind kind;
    };
    // The binary rows give their length because they contain zero bytes, at which a plain literal
    // would end. 2147483648 is one more than the largest int. 1e400 is too large even for a
    // double, while 1e39 fits a double but not a float. The last row is one byte over the cap: a
    // digit and 65536 spaces.
    const Case cases[] = {
        {"binary junk", std::string("\x00\xff\xfe\x01garbage\x80", 12), Int},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), Float},
        {"an object", R"({"value": 3})", Int},
        {"an array", "[1]", Float},
        {"a string", "\"3\"", Float},
        {"a huge integer", "99999999999999999999999", Int},
        {"out of int range", "2147483648", Int},
        {"a huge number", "1e400", Float},
        {"beyond float range", "1e39", Float},
        {"a fraction for an int", "3.5", Int},
        {"a number for a bool", "1", Bool},
        {"a bool for an int", "true", Int},
        {"null", "null", Bool},
        {"an empty file", "", Int},
        {"only spaces", "  \n", Float},
        {"two values", "1 2", Int},
        {"cut off", "0.7", Bool},
        {"cut off", "tru", Bool},
        // A good value padded past the 64 KiB cap is not read at all.
        {"over the size cap", "7" + std::string(64 * 1024, ' '), Int},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("Key", c.content);
        // A fresh capture for each row, so the count of one below belongs to this load alone.
        eng::log::LogCapture capture;
        // The Bool rows expect the default true, which a lenient reading of "1" would also give.
        // There the single warning is what proves that the content was refused.
        switch (c.kind) {
            case Int:
                EXPECT_EQ(SaveFiles::loadInt("Key", 42), 42);
                break;
            case Float:
                EXPECT_EQ(SaveFiles::loadFloat("Key", 0.75f), 0.75f);
                break;
            case Bool:
                EXPECT_TRUE(SaveFiles::loadBool("Key", true));
                break;
        }
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, Level::Warning);
        // The warning has to name both the key and the full path, so that the damaged file can be
        // found from the log.
        EXPECT_TRUE(capture.contains("\"Key\""));
        EXPECT_TRUE(capture.contains((dataDir() / "Key").string()));
    }
}

TEST_F(SaveFilesTest, ForeignButReadableNumbersAreAccepted) {
    struct Case {
        const char* content;
        int asInt;
        float asFloat;
    };
    // A value padded to exactly the 64 KiB cap is still read.
    const std::string atTheCap = "9" + std::string(64 * 1024 - 1, ' ');
    // The first row keeps a pointer into atTheCap, so that string must outlive the table. "3.0"
    // and "1e2" count as ints because their values are whole, unlike the 3.5 refused above. In the
    // last row the literal is split because the 5 would otherwise be read as part of the hex
    // escape before it.
    const Case cases[] = {
        {atTheCap.c_str(), 9, 9.0f},
        {"3", 3, 3.0f},
        {"3.0", 3, 3.0f},
        {" 7 \n", 7, 7.0f},
        {"1e2", 100, 100.0f},
        {"-0", 0, -0.0f},
        {"\xEF\xBB\xBF"
         "5",
         5, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content).substr(0, 12));
        put("N", c.content);
        EXPECT_EQ(SaveFiles::loadInt("N", -1), c.asInt);
        // Zero and negative zero compare equal, so the "-0" row checks the value but not its sign.
        EXPECT_EQ(SaveFiles::loadFloat("N", -1), c.asFloat);
    }
    EXPECT_EQ(logs().count(Level::Warning), 0);
}

TEST_F(SaveFilesTest, AFolderWhereTheFileShouldBeIsReportedNotCrashed) {
    // A folder takes the file's name, so the path exists but can be neither read nor replaced as a
    // file.
    fs::create_directory(dataDir() / "Level");
    eng::log::LogCapture capture;
    EXPECT_EQ(SaveFiles::loadInt("Level", 1), 1);
    EXPECT_FALSE(SaveFiles::exists("Level"));
    EXPECT_FALSE(SaveFiles::saveInt("Level", 2));
    // Loading gives the warning and saving the error; exists() just answers false and logs
    // nothing.
    EXPECT_EQ(capture.count(Level::Warning), 1);
    EXPECT_EQ(capture.count(Level::Error), 1);
}

TEST_F(SaveFilesTest, AnUnwritableFolderIsReportedAndNothingIsWritten) {
    put("blocker", "x");  // a file where the folder should be: nothing can go below it
    eng::Paths::setDataDir(dataDir() / "blocker" / "saves");
    eng::log::LogCapture capture;
    EXPECT_FALSE(SaveFiles::saveInt("Level", 2));
    EXPECT_EQ(capture.count(Level::Error, "Level"), 1);
    EXPECT_EQ(SaveFiles::loadInt("Level", 1), 1);
    EXPECT_FALSE(SaveFiles::exists("Level"));
    eng::Paths::setDataDir(dataDir());
    // The file in the way must survive: a failed save may not clear a path for itself.
    EXPECT_EQ(text("blocker"), "x");
}

TEST_F(SaveFilesTest, KeysThatLeaveTheFolderAreRefused) {
    // The saves go one level below the test's folder, so "../Escape" would land in dataDir(),
    // where the check further down can see it.
    const fs::path inner = dataDir() / "data";
    eng::Paths::setDataDir(inner);
    ASSERT_TRUE(SaveFiles::saveInt("Level", 1));
    // The last key has a zero byte in its middle, and its length of 6 is given so that it is not
    // cut to "Le". The backslash form is refused on each platform, even where a backslash is an
    // ordinary character in file names.
    const std::string cases[] = {"",    ".",           "..",         "../Escape",
                                 "a/b", "/tmp/Escape", "..\\Escape", std::string("Le\0vel", 6)};
    for (const auto& key : cases) {
        SCOPED_TRACE(key);
        eng::log::LogCapture capture;
        EXPECT_FALSE(SaveFiles::validKey(key));
        EXPECT_FALSE(SaveFiles::saveInt(key, 5));
        EXPECT_FALSE(SaveFiles::saveFloat(key, 5));
        EXPECT_FALSE(SaveFiles::saveBool(key, true));
        EXPECT_FALSE(SaveFiles::exists(key));
        EXPECT_EQ(SaveFiles::loadInt(key, 9), 9);
        // The five are the three saves, exists() and loadInt(); validKey() only answers and logs
        // nothing.
        EXPECT_EQ(capture.count(Level::Error), 5);  // one per call
    }
    EXPECT_FALSE(fs::exists(dataDir() / "Escape"));
    EXPECT_FALSE(fs::exists("/tmp/Escape"));
    std::vector<std::string> inside;
    for (auto& e : fs::directory_iterator(inner))
        inside.push_back(e.path().filename().string());
    // The one file from the valid save is all there is, so no refused key was turned into some
    // other name inside the folder either.
    EXPECT_EQ(inside, std::vector<std::string>{"Level"});
    EXPECT_EQ(SaveFiles::loadInt("Level"), 1);
    eng::Paths::setDataDir(dataDir());
}

TEST_F(SaveFilesTest, NonFiniteFloatsAreRefusedAndTheOldFileKept) {
    ASSERT_TRUE(SaveFiles::saveFloat("Coins", 120.5f));
    // JSON has no way to write these values. The save must fail before it touches the file, which
    // is why "120.5" is read back unchanged after each attempt.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        eng::log::LogCapture capture;
        EXPECT_FALSE(SaveFiles::saveFloat("Coins", bad));
        EXPECT_EQ(capture.count(Level::Error, "Coins"), 1);
        EXPECT_EQ(text("Coins"), "120.5");
    }
    // Empty text is how formatFloat says that a value has no written form.
    EXPECT_EQ(SaveFiles::formatFloat(std::numeric_limits<float>::quiet_NaN()), "");
}

// The key's type decides the format, not the type of the argument, so a caller cannot write an int
// file under a float key by accident.
TEST_F(SaveFilesTest, TypedKeysPickTheirFormat) {
    SaveFiles::save(keys::save::Coins, 3);  // an int value into a float key is a float file
    SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
    SaveFiles::save(keys::save::LoadedLevel, 4);
    EXPECT_EQ(text("Coins"), "3.0");
    EXPECT_EQ(text("LoadedLevelMainMenu"), "true");
    EXPECT_EQ(text("LoadedLevel"), "4");
    EXPECT_EQ(SaveFiles::load(keys::save::Coins), 3.0f);
    EXPECT_TRUE(SaveFiles::load(keys::save::LoadedLevelMainMenu));
    EXPECT_EQ(SaveFiles::load(keys::save::Level, keys::defaults::Level), 1);
    EXPECT_TRUE(SaveFiles::exists(keys::save::LoadedLevel));
    EXPECT_FALSE(SaveFiles::exists(keys::save::Level));
}

// ---- the two stores side by side ------------------------------------------------------

TEST_F(SaveFilesTest, TheTwoStoresAreIndependent) {
    using game::Preferences;
    // "Coins" is an int in the preferences and a float in the save files. The two entries share a
    // name and nothing else, so a value set in one must not turn up in the other.
    Preferences::set(keys::pref::Coins, 250);
    EXPECT_FALSE(SaveFiles::exists(keys::save::Coins));
    EXPECT_EQ(SaveFiles::load(keys::save::Coins, 10.0f), 10.0f);

    SaveFiles::save(keys::save::Coins, 99.5f);
    SaveFiles::save(keys::save::Level, 3);
    EXPECT_EQ(Preferences::get(keys::pref::Coins), 250);
    EXPECT_FALSE(Preferences::has(keys::pref::Level));

    Preferences::set(keys::pref::Level, 7);
    EXPECT_EQ(SaveFiles::load(keys::save::Level), 3);
    EXPECT_EQ(text("Coins"), "99.5");
    // After the restart both stores must come back from disk with their own values, 250 and 99.5
    // for the same name.
    restart();
    EXPECT_EQ(Preferences::get(keys::pref::Coins), 250);
    EXPECT_EQ(Preferences::get(keys::pref::Level), 7);
    EXPECT_EQ(SaveFiles::load(keys::save::Coins), 99.5f);
    EXPECT_EQ(SaveFiles::load(keys::save::Level), 3);
}

TEST_F(SaveFilesTest, AFreshInstallationHasNoEntries) {
    using game::Preferences;
    // Goes through the key table, so a key added there is covered without changing this test. Each
    // key is looked up in the store it belongs to.
    for (const keys::KeyInfo& k : keys::table) {
        SCOPED_TRACE(std::string(k.text));
        if (k.store == keys::Store::SaveFile)
            EXPECT_FALSE(SaveFiles::exists(k.text));
        else
            EXPECT_FALSE(eng::Prefs::hasKey(k.text));
    }
    EXPECT_EQ(SaveFiles::load(keys::save::Level, keys::defaults::Level), 1);
    EXPECT_EQ(SaveFiles::load(keys::save::Difficulty, keys::defaults::Difficulty), 1);
    EXPECT_EQ(SaveFiles::load(keys::save::Senstivity, keys::defaults::Senstivity), 0.75f);
    EXPECT_EQ(SaveFiles::load(keys::save::TouchLayout), 0);
    EXPECT_FALSE(SaveFiles::load(keys::save::LoadedLevelMainMenu));
    // Loaded without a default, so a counter that was never saved reads as 0.
    for (auto k : {keys::save::StatsLevelsPlayed, keys::save::StatsLevelsFinished,
                   keys::save::StatsLevelsFailed, keys::save::StatsCrashes})
        EXPECT_EQ(SaveFiles::load(k), 0);
    EXPECT_EQ(Preferences::get(keys::pref::LevelState, keys::defaults::LevelState), 1);
    EXPECT_EQ(Preferences::get(keys::pref::PlayerNameString,
                               std::string(keys::defaults::PlayerNameString)),
              "Player");
    EXPECT_EQ(Preferences::get(keys::pref::LicensePlateText), "");
    // Asking for all those absent keys must not write a single log line.
    EXPECT_EQ(logs().lines().size(), 0u);
}

// Needs no engine, as it looks at the key table and at functions that only work on text.
TEST(KeyTable, EachKeyOncePerStoreAndLevelAndCoinsInBoth) {
    using keys::Store;
    // Compares each pair once. A pair is a duplicate only when store and text both match, so
    // "Level" and "Coins" may appear once in each store.
    for (size_t i = 0; i < keys::table.size(); ++i)
        for (size_t j = i + 1; j < keys::table.size(); ++j)
            EXPECT_FALSE(keys::table[i].store == keys::table[j].store &&
                         keys::table[i].text == keys::table[j].text)
                << keys::table[i].text;
    // Answers from the first matching entry, which is enough because the loop above has shown that
    // there is no second. A key that is missing gives false, the same as one with the wrong type.
    auto has = [](Store s, std::string_view text, keys::ValueType type) {
        for (auto& k : keys::table)
            if (k.store == s && k.text == text) return k.type == type;
        return false;
    };
    EXPECT_TRUE(has(Store::SaveFile, "Level", keys::ValueType::Int));
    EXPECT_TRUE(has(Store::Preference, "Level", keys::ValueType::Int));
    EXPECT_TRUE(has(Store::SaveFile, "Coins", keys::ValueType::Float));
    EXPECT_TRUE(has(Store::Preference, "Coins", keys::ValueType::Int));
    EXPECT_TRUE(has(Store::SaveFile, "Senstivity", keys::ValueType::Float));
    EXPECT_TRUE(has(Store::Preference, "PlayerNameString", keys::ValueType::String));
    // Save-file keys become file names, so each must pass validKey(). Preference keys are not held
    // to that.
    for (auto& k : keys::table)
        if (k.store == Store::SaveFile) {
            EXPECT_TRUE(SaveFiles::validKey(k.text)) << k.text;
        }
    // Pins the texts built at run time. A changed pattern would make lock flags already stored
    // under the old text unreachable.
    EXPECT_EQ(keys::lockFlagKey(1, 2), "level1:2");
    // The built key must equal the constant, or counters written one way could not be read the
    // other way.
    EXPECT_EQ(keys::statsKey("Crashes"), keys::save::StatsCrashes.text);
}

}  // namespace
