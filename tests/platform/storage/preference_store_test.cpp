/*
 * Exercises a typed key-value store kept in a SQLite file, through the engine's own instance and
 * through stores opened directly on a path. Reads may come from memory, so a test that must prove
 * something reached the disk restarts the engine or opens a second store on the same file. Raw
 * SQLite connections play another copy of the game: they commit behind the store's back, hold the
 * write lock or build damaged files. Tests that replace the file close the engine first and
 * restart it afterwards, and log captures are opened before the step whose messages they count.
 */
#include "platform/storage/preference_store.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/app/paths.h"
#include "support/engine_fixture.h"

namespace {

using eng::PreferenceStore;
using eng::log::Level;
namespace fs = std::filesystem;

class PreferenceStoreTest : public test::EngineFixture {
  protected:
    // Looks the store up on each call, so after restart() it gives the new engine's store. Do not
    // keep the reference across a restart, and do not call this between engine_.reset() and
    // restart(), when there is no engine to ask.
    PreferenceStore& prefs() { return *PreferenceStore::of(engine()); }
    fs::path file() const { return dataDir() / "prefs.sqlite"; }

    // Replaces the whole file. Binary mode keeps the bytes exact, which the comparisons of kept
    // copies depend on.
    static void writeBytes(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string readBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Lists the stores that were moved aside. Their -wal and -shm companions are left out, so one
    // moved database counts as one entry even if its side files went with it.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dataDir()))
            if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-") &&
                !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
                out.push_back(e.path());
        return out;
    }
};

TEST_F(PreferenceStoreTest, InstalledInEveryEngineInTheDataFolder) {
    ASSERT_NE(PreferenceStore::of(engine()), nullptr);
    EXPECT_EQ(PreferenceStore::current(), &prefs());
    EXPECT_EQ(prefs().file(), file());
    EXPECT_TRUE(prefs().persistent());
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_EQ(logs().count(Level::Error), 0);
}

TEST_F(PreferenceStoreTest, MissingKeysReadTheDefault) {
    EXPECT_EQ(prefs().getInt("Car"), 0);
    EXPECT_EQ(prefs().getFloat("SoundVolume"), 0.0f);
    EXPECT_EQ(prefs().getString("PlayerName"), "");
    EXPECT_EQ(prefs().getInt("Car", 3), 3);
    EXPECT_EQ(prefs().getFloat("SoundVolume", -20.5f), -20.5f);
    EXPECT_EQ(prefs().getString("PlayerNameString", "Player"), "Player");
    // A missing key and a stored 0 both read as 0 with getInt; hasKey and typeOf are what tell
    // them apart.
    EXPECT_FALSE(prefs().hasKey("Car"));
    EXPECT_EQ(prefs().typeOf("Car"), std::nullopt);
}

TEST_F(PreferenceStoreTest, ValuesRoundTripExactly) {
    const std::string utf8 = "Jürgen \xF0\x9F\x9A\x97";
    // The length is given because construction from a plain C string would stop at the NUL and
    // leave just "a".
    const std::string withNul("a\0b", 3);
    prefs().setInt("IntMax", std::numeric_limits<int32_t>::max());
    prefs().setInt("IntMin", std::numeric_limits<int32_t>::min());
    // The smallest subnormal becomes 0 if it is flushed anywhere on the way, and a third comes
    // back changed if it is stored as text with too few digits.
    prefs().setFloat("Tiny", std::numeric_limits<float>::denorm_min());
    prefs().setFloat("Third", 1.0f / 3.0f);
    prefs().setFloat("NegZero", -0.0f);
    prefs().setFloat("Inf", std::numeric_limits<float>::infinity());
    prefs().setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    prefs().setString("Utf8", utf8);
    prefs().setString("Nul", withNul);
    prefs().setString("Empty", "");

    // The same reads from this store and from the file reopened by a new engine.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same engine" : "new engine");
        EXPECT_EQ(prefs().getInt("IntMax"), std::numeric_limits<int32_t>::max());
        EXPECT_EQ(prefs().getInt("IntMin"), std::numeric_limits<int32_t>::min());
        EXPECT_EQ(prefs().getFloat("Tiny"), std::numeric_limits<float>::denorm_min());
        EXPECT_EQ(prefs().getFloat("Third"), 1.0f / 3.0f);
        // -0.0f compares equal to 0.0f, so only the sign bit shows that it survived. The default 1
        // has that bit clear, so a lost entry fails too.
        EXPECT_TRUE(std::signbit(prefs().getFloat("NegZero", 1)));
        EXPECT_EQ(prefs().getFloat("Inf"), std::numeric_limits<float>::infinity());
        EXPECT_TRUE(std::isnan(prefs().getFloat("NaN")));
        // SQLite stores a bound NaN as NULL, so the type must come from what the store recorded
        // with the entry and not from the kind of the stored value.
        EXPECT_EQ(prefs().typeOf("NaN"), PreferenceStore::Type::Float);
        EXPECT_EQ(prefs().getString("Utf8"), utf8);
        EXPECT_EQ(prefs().getString("Nul"), withNul);
        EXPECT_TRUE(prefs().hasKey("Empty"));
        // The default "x" separates a stored empty string from a missing entry, which would read
        // as "x".
        EXPECT_EQ(prefs().getString("Empty", "x"), "");
        // Closes the store after the first pass, so the second pass reads what the file holds and
        // not what memory kept.
        restart();
    }
}

TEST_F(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefault) {
    prefs().setInt("I", 7);
    prefs().setFloat("F", 0.5f);
    prefs().setString("S", "12");
    EXPECT_EQ(prefs().getFloat("I", -1), -1);
    EXPECT_EQ(prefs().getString("I", "d"), "d");
    EXPECT_EQ(prefs().getInt("F", -1), -1);
    EXPECT_EQ(prefs().getString("F", "d"), "d");
    EXPECT_EQ(prefs().getInt("S", -1), -1);  // no parsing of "12"
    EXPECT_EQ(prefs().getFloat("S", -1), -1);
    // A read of the wrong type must leave the entry in place; it gives the default without
    // converting or removing anything.
    EXPECT_TRUE(prefs().hasKey("I") && prefs().hasKey("F") && prefs().hasKey("S"));
}

TEST_F(PreferenceStoreTest, AWriteReplacesTheEntryAndItsType) {
    prefs().setInt("K", 1);
    prefs().setString("K", "text");
    EXPECT_EQ(prefs().typeOf("K"), PreferenceStore::Type::String);
    // The earlier integer 1 must be gone: a key holds one value of one type, so getInt now falls
    // back to 99.
    EXPECT_EQ(prefs().getInt("K", 99), 99);
    EXPECT_EQ(prefs().getString("K"), "text");
    prefs().setInt("K", 2);
    prefs().setInt("K", 3);
    EXPECT_EQ(prefs().getInt("K"), 3);
}

TEST_F(PreferenceStoreTest, KeysAreCaseSensitive) {
    prefs().setInt("Car", 2);
    EXPECT_EQ(prefs().getInt("car", -1), -1);
    EXPECT_FALSE(prefs().hasKey("CAR"));
    // Adds a second entry beside "Car" instead of overwriting it, so 2 and 5 are both readable
    // below.
    prefs().setInt("car", 5);
    EXPECT_EQ(prefs().getInt("Car"), 2);
    EXPECT_EQ(prefs().getInt("car"), 5);
}

TEST_F(PreferenceStoreTest, DeleteKeyRemovesOnlyThatEntryForGood) {
    prefs().setInt("level1:2", 0);
    prefs().setInt("level1:3", 0);
    prefs().deleteKey("level1:2");
    // Deleting a key that was never written must do nothing, and above all not touch the entries
    // that exist.
    prefs().deleteKey("NeverWritten");
    EXPECT_FALSE(prefs().hasKey("level1:2"));
    EXPECT_TRUE(prefs().hasKey("level1:3"));
    // Without the restart the checks could pass from memory while the row was still in the file.
    restart();
    EXPECT_FALSE(prefs().hasKey("level1:2"));
    EXPECT_TRUE(prefs().hasKey("level1:3"));
}

TEST_F(PreferenceStoreTest, WritesAreVisibleToAnotherStoreOnTheSameFile) {
    // A second store with its own connection to the same file. Both stay open while each writes in
    // turn, so neither may go on answering from values it read earlier.
    PreferenceStore other(file());
    prefs().setInt("Car", 4);
    EXPECT_EQ(other.getInt("Car"), 4);
    other.setString("PlayerName", "Ana");
    EXPECT_EQ(prefs().getString("PlayerName"), "Ana");
    other.deleteKey("Car");
    EXPECT_FALSE(prefs().hasKey("Car"));
}

TEST_F(PreferenceStoreTest, ReadsKeptInMemoryFollowEveryCommitToTheFile) {
    // Reads are answered from memory while nothing was committed; a commit by any other
    // connection to the file (another copy of the game) shows at the next read.
    prefs().setString("PlayerName", "Ana");
    prefs().setInt("Coins", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    struct Commit {
        const char* sql;
        const char* name;  // what PlayerName reads after it
        int coins;
    };
    // The rows build on each other and their order matters: once the third sets coins to 6, the
    // later ones expect 6 as well. The first runs nothing and checks the starting values, and the
    // rolled-back update must leave "Ida" in place.
    const Commit commits[] = {
        {"", "Ana", 5},
        {"UPDATE prefs SET value = 'Ida' WHERE key = 'PlayerName'", "Ida", 5},
        {"UPDATE prefs SET value = 6 WHERE key = 'Coins'", "Ida", 6},
        {"BEGIN; UPDATE prefs SET value = 'Bo' WHERE key = 'PlayerName'; ROLLBACK", "Ida", 6},
        {"DELETE FROM prefs WHERE key = 'PlayerName'", "", 6},
        {"INSERT INTO prefs (key, type, value) VALUES ('PlayerName', 2, 'Eve')", "Eve", 6},
    };
    for (const Commit& c : commits) {
        SCOPED_TRACE(c.sql);
        if (*c.sql) ASSERT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // The first read after a commit has to notice it, while the repeats may be answered from
        // memory; all three must agree.
        for (int again = 0; again < 3; ++again) {
            EXPECT_EQ(prefs().getString("PlayerName", ""), c.name);
            EXPECT_EQ(prefs().getInt("Coins"), c.coins);
        }
    }
    // A checkpoint folds the log into the file and later writes start the log again.
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                        nullptr),
              SQLITE_OK);
    // The checkpoint moves pages from the log to the file without changing a value, so the store
    // must still read "Eve".
    EXPECT_EQ(prefs().getString("PlayerName", ""), "Eve");
    ASSERT_EQ(sqlite3_exec(other, "UPDATE prefs SET value = 'Max' WHERE key = 'PlayerName'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // This commit goes into a log that was just cut to nothing. The store must see it as new even
    // though the log has started over.
    EXPECT_EQ(prefs().getString("PlayerName", ""), "Max");
    sqlite3_close(other);
    prefs().setString("PlayerName", "Ana");
    EXPECT_EQ(prefs().getString("PlayerName", ""), "Ana") << "its own writes at once";
}

TEST_F(PreferenceStoreTest, StaticAccessorsUseTheCurrentEngine) {
    eng::Prefs::setInt("Car", 3);
    eng::Prefs::setFloat("MusicVolume", -12.5f);
    eng::Prefs::setString("PlayerName", "Kai");
    // Read through the engine's store to show that the static calls write to that same store and
    // not to one of their own.
    EXPECT_EQ(prefs().getInt("Car"), 3);
    EXPECT_EQ(eng::Prefs::getFloat("MusicVolume"), -12.5f);
    EXPECT_EQ(eng::Prefs::getString("PlayerName"), "Kai");
    EXPECT_TRUE(eng::Prefs::hasKey("Car"));
    EXPECT_EQ(eng::Prefs::getInt("Missing", 8), 8);
    eng::Prefs::deleteKey("Car");
    EXPECT_FALSE(eng::Prefs::hasKey("Car"));
}

TEST_F(PreferenceStoreTest, WithoutAnEngineReadsGiveDefaultsAndNothingCrashes) {
    engine_.reset();
    EXPECT_EQ(eng::Prefs::getInt("Car", 2), 2);
    // With no engine there is no store to take the value, so the write is dropped; the next line
    // shows that nothing was kept.
    eng::Prefs::setInt("Car", 5);
    EXPECT_FALSE(eng::Prefs::hasKey("Car"));
    EXPECT_EQ(eng::Prefs::getString("PlayerName", "P"), "P");
}

TEST_F(PreferenceStoreTest, UnopenableFolderKeepsWorkingInMemoryWithOneError) {
    // A regular file where the folder should be: no folder can be made there, even as root.
    writeBytes(dataDir() / "blocker", "x");
    // Opened before the store is built, because the error is logged during construction.
    eng::log::LogCapture capture;
    PreferenceStore store(dataDir() / "blocker" / "sub" / "prefs.sqlite");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(capture.count(Level::Error), 1);
    EXPECT_TRUE(capture.contains("kept in memory"));

    store.setInt("Car", 2);
    store.setString("PlayerName", "Mo");
    store.setFloat("SoundVolume", -3);
    EXPECT_EQ(store.getInt("Car"), 2);
    EXPECT_EQ(store.getString("PlayerName"), "Mo");
    EXPECT_EQ(store.getFloat("SoundVolume"), -3);
    // The type rules hold in memory as well: PlayerName is a string, so an integer read gives the
    // default 9.
    EXPECT_EQ(store.getInt("PlayerName", 9), 9);
    store.deleteKey("Car");
    EXPECT_FALSE(store.hasKey("Car"));
    // Still 1 after three writes and a delete: the loss of the file is reported once for the
    // store, not once per change.
    EXPECT_EQ(capture.count(Level::Error), 1);
}

TEST_F(PreferenceStoreTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    const std::string junk(4096, '\x5a');
    // A database in rollback-journal mode made by `sql`: switching it to write-ahead logging
    // before it is found foreign would change its header, so the kept copy would differ.
    auto journalDatabase = [](const fs::path& p, const char* sql) {
        // Without this the store's own prefs table would still be in the file and the CREATE
        // statements below would fail on the name.
        fs::remove(p);
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // Each damage function gets the path of a store that is already closed and leaves a file of
    // its own making there.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"binary junk", [&](const fs::path& p) { writeBytes(p, junk); }},
        {"a truncated store",
         [&](const fs::path& p) {
             // A real store cut off in its middle pages.
             std::string bytes = readBytes(p);
             // The first 100 bytes are SQLite's file header, so the file still passes for a
             // database at first sight; all that follows is overwritten.
             writeBytes(p, bytes.substr(0, 100) + std::string(bytes.size(), '\xff'));
         }},
        {"another program's database",
         [&](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // The table has the expected name but the columns a and b, so finding a table called
             // prefs is not enough to accept the file.
             sqlite3_exec(db, "DROP TABLE IF EXISTS prefs; CREATE TABLE prefs (a, b)", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"another program's database without a prefs table",
         [&](const fs::path& p) {
             fs::remove(p);
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // The users table is what sets this file apart from a new, empty one. Both lack
             // prefs, but an empty file is to be used as a store and this one has to be kept.
             sqlite3_exec(db, "CREATE TABLE users (name); INSERT INTO users VALUES ('ann')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a prefs table of other columns",
         [&](const fs::path& p) {
             // The type and value columns match the store's layout; only the first column is
             // called name instead of key.
             journalDatabase(p, "CREATE TABLE prefs (name TEXT PRIMARY KEY NOT NULL, type "
                                "INTEGER NOT NULL, value) WITHOUT ROWID");
         }},
        {"a view called prefs",
         [&](const fs::path& p) {
             // The view offers exactly the columns key, type and value, so a plain SELECT on it
             // would work. Only its being a view and not a table gives it away.
             journalDatabase(p, "CREATE TABLE t (key, type, value); CREATE VIEW prefs AS "
                                "SELECT * FROM t");
         }},
        {"a damaged store in rollback-journal mode",
         [&](const fs::path& p) {
             // Kept as it is: it must not be switched to write-ahead logging before it is
             // found damaged and moved.
             fs::remove(p);
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA journal_mode=DELETE; CREATE TABLE prefs (key TEXT PRIMARY KEY "
                          "NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                          nullptr, nullptr, nullptr);
             // 400 values of 200 characters make at least 80,000 bytes, so the range overwritten
             // below lies well inside the table's data.
             for (int i = 0; i < 400; ++i)
                 sqlite3_exec(db,
                              ("INSERT INTO prefs VALUES ('k" + std::to_string(i) +
                               "', 3, '" + std::string(200, 'v') + "')")
                                  .c_str(),
                              nullptr, nullptr, nullptr);
             sqlite3_close(db);
             std::string bytes = readBytes(p);
             // Overwrites bytes 12288 to 20479 and leaves the start of the file whole. The header
             // and the table definition still read well, so the damage shows only when the content
             // further in is looked at.
             for (size_t i = 4096 * 3; i < 4096 * 5 && i < bytes.size(); ++i)
                 bytes[i] = '\x13';
             writeBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a value into the store that is about to be damaged, so that its absence later
        // proves a fresh start.
        prefs().setInt("Car", 1);
        // The connection must be closed before its files are changed, and closing it also brings
        // the log into the file that some cases start from.
        engine_.reset();
        // Clears what the previous case left, since exactly one moved file is expected below.
        for (auto& p : asideFiles())
            fs::remove(p);
        // A leftover log could be replayed over the damaged file and hide or change the damage.
        for (const char* side : {"-wal", "-shm"})
            fs::remove(file().string() + side);
        c.damage(file());
        // Taken before the engine starts again, so the kept copy is compared with the file as the
        // store first met it.
        const std::string damaged = readBytes(file());

        eng::log::LogCapture capture;
        restart();
        EXPECT_EQ(capture.count(Level::Error), 1);
        EXPECT_TRUE(capture.contains("moved it to"));
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), damaged);  // kept, not deleted

        EXPECT_TRUE(prefs().persistent());
        EXPECT_FALSE(prefs().hasKey("Car"));
        // The fresh store must be a real file and not a fallback in memory, so a value has to
        // survive one more restart.
        prefs().setInt("Car", 6);
        restart();
        EXPECT_EQ(prefs().getInt("Car"), 6);
    }
}

TEST_F(PreferenceStoreTest, AWriteBlockedByAnotherWriterStaysVisibleAndIsWrittenLater) {
    // A second copy of the game holding the write lock past the store's patience.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without changing anything. In write-ahead logging others can
    // still read, but the store's writes have to wait and then give up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        eng::log::LogCapture capture;
        prefs().setInt("Car", 2);
        prefs().setString("PlayerName", "Ida");
        // Two blocked writes, one error: the second adds no message of its own.
        EXPECT_EQ(capture.count(Level::Error), 1);
        EXPECT_EQ(prefs().getInt("Car"), 2);
        EXPECT_EQ(prefs().getString("PlayerName"), "Ida");
    }
    {
        // A delete blocked the same way hides the entry at once and is done later.
        eng::log::LogCapture quiet;
        prefs().deleteKey("Old");
        EXPECT_FALSE(prefs().hasKey("Old"));
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    prefs().setInt("Difficulty", 1);  // the next write that gets through takes the rest along
    // A new store knows nothing of what prefs() held in memory, so whatever it reads was really
    // written to the file.
    PreferenceStore fresh(file());
    EXPECT_EQ(fresh.getInt("Car"), 2);
    EXPECT_EQ(fresh.getString("PlayerName"), "Ida");
    EXPECT_EQ(fresh.getInt("Difficulty"), 1);
    EXPECT_FALSE(fresh.hasKey("Old"));
}

TEST_F(PreferenceStoreTest, AStoreThatCannotBeWrittenIsStillRead) {
    // The player's stored settings in a folder (or a file) the game may not write to: they
    // hold for the session, changes live in memory, and the file is left as it was.
    prefs().setInt("Coins", 42);
    prefs().setString("PlayerName", "Ida");
    engine_.reset();  // the last connection folds the log into the file
    for (const char* side : {"-wal", "-shm"})
        fs::remove(file().string() + side);
    // The reference for the last check: the copy in the locked folder must still hold exactly
    // these bytes.
    const std::string before = readBytes(file());
    const fs::path folder = dataDir() / "locked";
    fs::create_directory(folder);
    fs::copy_file(file(), folder / "prefs.sqlite");
    // Group and others get only the execute bit, which is enough for the unprivileged user to pass
    // through to the locked folder.
    fs::permissions(dataDir(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder / "prefs.sqlite", fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read);
    // Without write permission on the folder SQLite cannot create its -wal and -shm files beside
    // the database, so a read-only file is only half of the case.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // Root writes through permissions: the check runs as an unprivileged user then.
    auto check = [&]() -> int {
        eng::log::LogCapture capture;
        PreferenceStore store(folder / "prefs.sqlite");
        // Results are return codes and not EXPECT calls, because the check may run in a child
        // process whose test failures would never reach this one.
        if (store.getInt("Coins") != 42 || store.getString("PlayerName") != "Ida") return 10;
        store.setInt("Coins", 7);
        if (store.getInt("Coins") != 7) return 11;
        // The warning comes once even though a value was also changed, and it takes the place of
        // an error.
        if (capture.count(Level::Warning, "changes will not be saved") != 1) return 12;
        if (capture.count(Level::Error) != 0) return 13;
        return 0;
    };
    int code = 0;
    if (geteuid() == 0) {
        const pid_t pid = fork();
        // The child alone gives up root, so the test process keeps its rights. _exit skips the
        // destructors and exit handlers inherited from the parent. The engine was closed above, so
        // no SQLite connection is carried across the fork.
        if (pid == 0) _exit(setuid(65534) == 0 ? check() : 20);
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit status exists only if the child ended normally; 30 stands for one that was
        // killed by a signal.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 30;
    } else {
        code = check();
    }
    EXPECT_EQ(code, 0) << "10: settings not read, 11: no change in memory, 12: not one "
                          "warning, 13: an error, 20: no unprivileged user";
    EXPECT_EQ(readBytes(folder / "prefs.sqlite"), before) << "the file is untouched";
    // Gives the owner write access back, without which the entries of the folder could not be
    // removed afterwards.
    fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(PreferenceStoreTest, TheLogIsFoldedIntoTheFileWhenASceneUnloads) {
    // Enough writes for a log the store folds at the next scene change, not at once.
    for (int i = 0; i < 150; ++i)
        prefs().setString("Note" + std::to_string(i), std::string(900, 'n'));
    // Measured while the new text is still in the log. The notes add up to 150 × 900 = 135,000
    // bytes, so growth of more than 100 × 1024 = 102,400 shows that the log was folded.
    const auto fileBefore = fs::file_size(file());
    loadSceneText(R"({"objects": [{"name": "Next"}]})", "Next");
    stepFrames(1);
    EXPECT_GT(fs::file_size(file()), fileBefore + 100 * 1024) << "the pages went into the file";
}

TEST_F(PreferenceStoreTest, AnEmptyFileIsAnEmptyStore) {
    engine_.reset();
    fs::remove(file());
    writeBytes(file(), "");
    restart();
    EXPECT_TRUE(prefs().persistent());
    // SQLite takes a file of zero bytes for a valid empty database, so it must not be treated as
    // damaged and moved.
    EXPECT_TRUE(asideFiles().empty());
    prefs().setInt("Car", 1);
    EXPECT_EQ(prefs().getInt("Car"), 1);
}

}  // namespace
