#pragma once
// The preference store: typed entries (32-bit int, 32-bit float, string) under
// case-sensitive keys, kept in one SQLite table in <data folder>/prefs.sqlite.
//
// Contract:
// - A write replaces the key's entry (whatever its type was) and is visible to every later
//   read at once, in this store and in any store opened later on the same file, in this
//   process or another. A committed write survives a crash of the process (write-ahead
//   log); when it reaches the disk platter is the operating system's affair. The log is
//   folded back into the file while a scene loads (or when it grows past about 4 MB), so
//   the wait for the disk falls behind the loading screen rather than into a drive.
// - Reads are cheap enough for every frame: a key read before is answered from memory
//   while the log's index shows that nothing was committed to the file since, by this
//   store or any other.
// - Reading a key that has no entry, or whose entry has another type, yields the default;
//   without an explicit default that is 0, 0.0 or "".
// - The store never fails the caller. When the file cannot be opened (unwritable folder)
//   it logs one error and keeps its entries in memory for the life of the engine; a file
//   that is not a valid store (corrupt, foreign) is renamed aside with one error line and
//   a fresh store is started in its place. A read-only file is read, and changes are kept
//   in memory.
// - Main thread only. One store per engine (installed as the "storage" facility);
//   `Prefs` reaches the current engine's store for game code.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class PreferenceStore final : public EngineSystem {
  public:
    enum class Type { Int = 0, Float = 1, String = 2 };

    /// Opens or creates the store in `file` (its folder is created when missing).
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore() override;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    static PreferenceStore* of(Engine& e) { return e.system<PreferenceStore>(); }
    /// The store of Engine::current(); null without an engine.
    static PreferenceStore* current();
    /// <Paths::dataDir()>/prefs.sqlite
    static std::filesystem::path defaultFile();

    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    /// True when the key has an entry of any type.
    bool hasKey(std::string_view key) const;
    /// The type of the key's entry; nullopt without one.
    std::optional<Type> typeOf(std::string_view key) const;
    /// Removes the key's entry (nothing when there is none).
    void deleteKey(std::string_view key);

    /// False when entries are kept in memory only (the file could not be opened or written).
    bool persistent() const { return db_ != nullptr && !readOnly_; }
    const std::filesystem::path& file() const { return file_; }

    /// Folds the write-ahead log into the file when it has grown (waits for the disk).
    void sceneUnloading(Engine&) override;

  private:
    struct Entry {
        Type type;
        int64_t i = 0;
        double f = 0;
        std::string s;
    };

    bool open();
    bool openReadOnly(const std::string& why);
    bool prepare();
    void closeDb();
    void moveAside(const std::string& why);
    std::optional<Entry> read(std::string_view key) const;
    std::optional<Entry> readDb(std::string_view key, bool& answered) const;
    bool readLogHeader(unsigned char* out) const;
    void write(std::string_view key, Entry entry);
    bool writeDb(std::string_view key, const Entry& entry);
    bool deleteDb(std::string_view key);
    void flushUnsaved();
    void reportWriteFailure(const char* what);
    void checkpoint();
    static int onCommit(void* self, sqlite3* db, const char* name, int pages);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    bool readOnly_ = false;
    bool writeFailing_ = false;
    int logPages_ = 0;  // pages in the write-ahead log after the last commit
    // Entries the file does not hold yet (memory mode, a read-only file, or a write that
    // failed); nullopt marks a deletion. Reads look here first, so every write is visible.
    std::map<std::string, std::optional<Entry>, std::less<>> unsaved_;
    // Entries read from the file (nullopt: none), good while the log index's header reads
    // as `keptHeader_`: every commit to the file changes it.
    static constexpr int kLogHeaderBytes = 48;
    bool wal_ = false;
    mutable const volatile unsigned char* logIndex_ = nullptr;
    mutable std::map<std::string, std::optional<Entry>, std::less<>> kept_;
    mutable unsigned char keptHeader_[kLogHeaderBytes] = {};
    mutable bool keptValid_ = false;
};

/// The current engine's preference store, for game code. Without an engine (or without the
/// storage facility) reads give the default and writes are dropped, with one error line.
class Prefs {
  public:
    static int32_t getInt(std::string_view key, int32_t defaultValue = 0);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static void setInt(std::string_view key, int32_t value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
};

}  // namespace eng
