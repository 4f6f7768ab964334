#include "platform/storage/preference_store.h"

#include "platform/storage/web_sync.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/log.h"

namespace eng {
namespace {
#ifdef FLIPDRIVE_WEB
// The browser's file system has no shared memory for a write-ahead log: a rollback journal,
// and the data folder is mirrored into IndexedDB after each write (web_sync.h).
constexpr const char* kJournalPragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL";
#else
constexpr const char* kJournalPragmas =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=4194304";
#endif
}  // namespace

namespace fs = std::filesystem;
namespace {

// The type column keeps the value's type beside it, so an int written under a key never
// reads back as a float or a string.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

enum class Opened { Ok, NotAStore, Failed };

// The log is folded back into the file (a checkpoint, which waits for the disk) while a
// scene loads behind the loading screen, not in the middle of a drive; only a log that
// grows this large without a scene load is folded at once.
constexpr int kCheckpointAtSceneLoadPages = 64;
constexpr int kCheckpointNowPages = 1000;

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) {
    if (!open()) {
        closeDb();
        // Working from memory keeps the game playable; the player only loses what changes
        // in this session.
        log::error(
            "preference store {} cannot be opened; settings are kept in memory until "
            "the game ends",
            file_.string());
    } else if (readOnly_) {
        log::warn(
            "preference store {} can be read but not written; its settings hold, and "
            "changes will not be saved after the game ends",
            file_.string());
    }
}

PreferenceStore::~PreferenceStore() {
    closeDb();
}

PreferenceStore* PreferenceStore::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

fs::path PreferenceStore::defaultFile() {
    return Paths::dataDir() / "prefs.sqlite";
}

namespace {

// Reads, never writes: whether the open file is damaged or not a store of ours (a table
// that is not ours). Both are moved aside before anything is written to them, so the kept
// copy is the file as it was.
Opened inspect(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    Opened result = Opened::Ok;
    if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!text || std::string_view(text) != "ok") {
            result = Opened::NotAStore;
            why = text ? text : "integrity check failed";
        }
    } else {
        result = isCorruption(rc) ? Opened::NotAStore : Opened::Failed;
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    if (result != Opened::Ok) return result;
    st = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT name FROM sqlite_master WHERE NOT (type = 'table' AND "
                            "name = 'prefs') AND name NOT LIKE 'sqlite_%' LIMIT 1",
                            -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        result = Opened::NotAStore;
        why = std::string("another program's database (it holds \"") +
              reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + "\")";
    } else if (rc != SQLITE_DONE) {
        result = isCorruption(rc) ? Opened::NotAStore : Opened::Failed;
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    if (result != Opened::Ok) return result;
    // A prefs table of another shape would only fail once the file had been switched to
    // write-ahead logging: its columns are ours (key, type, value) or it is not a store.
    st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr);
    std::string columns;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        columns += std::string(columns.empty() ? "" : ", ") + (name ? name : "");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        result = isCorruption(rc) ? Opened::NotAStore : Opened::Failed;
        why = sqlite3_errmsg(db);
    } else if (!columns.empty() && columns != "key, type, value") {
        result = Opened::NotAStore;
        why = "a prefs table of another shape (" + columns + ")";
    }
    sqlite3_finalize(st);
    return result;
}

}  // namespace

namespace {
bool inWalMode(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode && std::strcmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}
}  // namespace

bool PreferenceStore::open() {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);

    // A file that is not a store of ours is renamed aside once and a fresh one started.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Opened result = Opened::Ok;
        std::string why;
        int rc = sqlite3_open_v2(file_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            result = isCorruption(rc) ? Opened::NotAStore : Opened::Failed;
            why = sqlite3_errstr(rc);
        } else {
            sqlite3_busy_timeout(db_, 250);
            readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
            // Checked first: a damaged page may only show when it is read.
            result = inspect(db_, why);
            // WAL with synchronous=NORMAL: a commit is in the log before the call returns,
            // so a killed process loses nothing, and no fsync is paid per write.
            if (result == Opened::Ok && !readOnly_) {
                char* msg = nullptr;
                rc = sqlite3_exec(db_, kJournalPragmas, nullptr, nullptr, &msg);
                if (rc != SQLITE_OK) {
                    result = isCorruption(rc) ? Opened::NotAStore : Opened::Failed;
                    why = msg ? msg : sqlite3_errstr(rc);
                }
                sqlite3_free(msg);
            }
            if (result == Opened::Ok && !readOnly_) {
                rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK) {
                    result = isCorruption(rc) ? Opened::NotAStore : Opened::Failed;
                    why = sqlite3_errmsg(db_);
                }
            }
            // A table of another shape fails to prepare.
            if (result == Opened::Ok && !prepare()) {
                result = Opened::NotAStore;
                why = sqlite3_errmsg(db_);
            }
            if (result == Opened::Ok) {
                sqlite3_wal_hook(db_, &PreferenceStore::onCommit, this);
                wal_ = !readOnly_ && inWalMode(db_);
            }
        }
        if (result == Opened::Ok) return true;
        closeDb();
        if (result == Opened::Failed) return openReadOnly(why);
        if (attempt > 0) {
            log::debug("preference store {}: {}", file_.string(), why);
            return false;
        }
        moveAside(why);
        if (fs::exists(file_, ec)) return false;
    }
    return false;
}

// A store that cannot be opened for writing (a folder the player may not write to) is
// still read: its settings hold for the session, and changes stay in memory.
bool PreferenceStore::openReadOnly(const std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(file_, ec)) {
        log::debug("preference store {}: {}", file_.string(), why);
        return false;
    }
    // immutable: no log or index file is made beside it (the folder may be unwritable).
    const std::string uri = "file:" + file_.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        closeDb();
        log::debug("preference store {}: {}", file_.string(), why);
        return false;
    }
    std::string bad;
    if (inspect(db_, bad) != Opened::Ok || !prepare()) {
        closeDb();
        log::debug("preference store {}: {} (read-only: {})", file_.string(), why, bad);
        return false;
    }
    readOnly_ = true;
    return true;
}

int PreferenceStore::onCommit(void* self, sqlite3* db, const char*, int pages) {
    auto* store = static_cast<PreferenceStore*>(self);
    store->logPages_ = pages;
    if (pages >= kCheckpointNowPages) store->checkpoint();
    return SQLITE_OK;
}

void PreferenceStore::checkpoint() {
    if (!db_ || readOnly_) return;
    int logged = 0, done = 0;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &done) ==
        SQLITE_OK)
        logPages_ = logged - done;
}

void PreferenceStore::sceneUnloading(Engine&) {
    if (logPages_ >= kCheckpointAtSceneLoadPages) checkpoint();
}

bool PreferenceStore::prepare() {
    return sqlite3_prepare_v3(db_, "SELECT type, value FROM prefs WHERE key = ?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &select_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_,
                              "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)",
                              -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &erase_, nullptr) == SQLITE_OK;
}

void PreferenceStore::closeDb() {
    wal_ = false;
    logIndex_ = nullptr;  // unmapped with the connection
    kept_.clear();
    keptValid_ = false;
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    select_ = upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PreferenceStore::moveAside(const std::string& why) {
    // Renamed, never deleted: the player's settings may still be recoverable by hand.
    std::string aside = file_.string() + ".corrupt-" + timestamp();
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = file_.string() + ".corrupt-" + timestamp() + "-" + std::to_string(n);
    fs::rename(file_, aside, ec);
    if (ec) {
        log::error("preference store {} is damaged ({}) and cannot be moved aside: {}",
                   file_.string(), why, ec.message());
        return;
    }
    // The log and index files belong to the damaged file; a fresh store must not pick
    // them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file_.string() + suffix;
        std::error_code sideEc;
        if (fs::exists(side, sideEc)) fs::rename(side, aside + suffix, sideEc);
    }
    log::error("preference store {} is damaged ({}); moved it to {} and started a fresh one",
               file_.string(), why, aside);
}

// The write-ahead log's index (shared memory beside the file) starts with a header that
// every commit to the file changes, whoever makes it; SQLite maps it for this connection
// once it has read. Copied without a lock: a copy torn by a commit in progress only
// differs, and a difference only costs a read of the file.
bool PreferenceStore::readLogHeader(unsigned char* out) const {
    if (!wal_ || !db_) return false;
    if (!logIndex_) {
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK ||
            !f || !f->pMethods || f->pMethods->iVersion < 2 || !f->pMethods->xShmMap)
            return false;
        volatile void* region = nullptr;
        if (f->pMethods->xShmMap(f, 0, 32768, 0, &region) != SQLITE_OK || !region) return false;
        logIndex_ = static_cast<const volatile unsigned char*>(region);
    }
    // Word by word: the region is page-aligned, and the header is read every time a
    // preference is.
    static_assert(kLogHeaderBytes % sizeof(uint64_t) == 0);
    const auto* words = reinterpret_cast<const volatile uint64_t*>(logIndex_);
    std::atomic_thread_fence(std::memory_order_acquire);
    for (size_t i = 0; i < kLogHeaderBytes / sizeof(uint64_t); ++i) {
        const uint64_t w = words[i];
        std::memcpy(out + i * sizeof w, &w, sizeof w);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

std::optional<PreferenceStore::Entry> PreferenceStore::read(std::string_view key) const {
    if (!unsaved_.empty()) {
        if (auto it = unsaved_.find(key); it != unsaved_.end()) return it->second;
    }
    if (!select_) return std::nullopt;
    // The header is read before the file: a commit between the two shows next time.
    unsigned char header[kLogHeaderBytes];
    const bool keep = readLogHeader(header);
    if (keep) {
        if (keptValid_ && std::memcmp(header, keptHeader_, sizeof header) == 0) {
            if (auto it = kept_.find(key); it != kept_.end()) return it->second;
        } else {
            kept_.clear();
            std::memcpy(keptHeader_, header, sizeof header);
            keptValid_ = true;
        }
    }
    bool answered = false;
    auto out = readDb(key, answered);
    if (keep && answered) kept_.emplace(std::string(key), out);
    return out;
}

std::optional<PreferenceStore::Entry> PreferenceStore::readDb(std::string_view key,
                                                              bool& answered) const {
    sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    std::optional<Entry> out;
    const int rc = sqlite3_step(select_);
    answered = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        const int type = sqlite3_column_int(select_, 0);
        const int column = sqlite3_column_type(select_, 1);
        switch (type) {
            case int(Type::Int):
                if (column == SQLITE_INTEGER)
                    out = Entry{Type::Int, sqlite3_column_int64(select_, 1), 0, {}};
                break;
            case int(Type::Float):
                // SQLite keeps a NaN as NULL.
                if (column == SQLITE_NULL)
                    out = Entry{Type::Float, 0, std::numeric_limits<double>::quiet_NaN(), {}};
                else if (column == SQLITE_FLOAT || column == SQLITE_INTEGER)
                    out = Entry{Type::Float, 0, sqlite3_column_double(select_, 1), {}};
                break;
            case int(Type::String):
                if (column == SQLITE_TEXT) {
                    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
                    out = Entry{Type::String, 0, 0,
                                std::string(text, size_t(sqlite3_column_bytes(select_, 1)))};
                }
                break;
            default:
                break;  // a row of a type we never write is no entry of ours
        }
    }
    sqlite3_reset(select_);
    return out;
}

bool PreferenceStore::writeDb(std::string_view key, const Entry& e) {
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, int(e.type));
    switch (e.type) {
        case Type::Int:
            sqlite3_bind_int64(upsert_, 3, e.i);
            break;
        case Type::Float:
            sqlite3_bind_double(upsert_, 3, e.f);
            break;
        case Type::String:
            sqlite3_bind_text(upsert_, 3, e.s.data(), int(e.s.size()), SQLITE_STATIC);
            break;
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc == SQLITE_DONE) persistWrites();
    return rc == SQLITE_DONE;
}

bool PreferenceStore::deleteDb(std::string_view key) {
    sqlite3_bind_text(erase_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(erase_);
    sqlite3_reset(erase_);
    if (rc == SQLITE_DONE) persistWrites();
    return rc == SQLITE_DONE;
}

void PreferenceStore::reportWriteFailure(const char* what) {
    // One line per run of failures, not one per write.
    if (!writeFailing_)
        log::error("preference store {}: cannot {} ({}); keeping the change in memory",
                   file_.string(), what, db_ ? sqlite3_errmsg(db_) : "closed");
    writeFailing_ = true;
}

void PreferenceStore::flushUnsaved() {
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        const bool ok = it->second ? writeDb(it->first, *it->second) : deleteDb(it->first);
        if (!ok) return;
        it = unsaved_.erase(it);
    }
}

void PreferenceStore::write(std::string_view key, Entry entry) {
    if (auto it = kept_.find(key); it != kept_.end()) kept_.erase(it);
    if (db_ && !readOnly_) {
        if (writeDb(key, entry)) {
            writeFailing_ = false;
            if (!unsaved_.empty()) {
                if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
                flushUnsaved();
            }
            return;
        }
        reportWriteFailure("write");
    }
    unsaved_.insert_or_assign(std::string(key), std::optional<Entry>(std::move(entry)));
}

void PreferenceStore::deleteKey(std::string_view key) {
    if (auto it = kept_.find(key); it != kept_.end()) kept_.erase(it);
    if (db_ && !readOnly_) {
        if (deleteDb(key)) {
            if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
            return;
        }
        reportWriteFailure("delete");
    }
    if (!db_) {
        if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
    } else {
        unsaved_.insert_or_assign(std::string(key), std::nullopt);  // hides the file's entry
    }
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t def) const {
    auto e = read(key);
    if (!e || e->type != Type::Int) return def;
    if (e->i < std::numeric_limits<int32_t>::min() || e->i > std::numeric_limits<int32_t>::max())
        return def;
    return int32_t(e->i);
}

float PreferenceStore::getFloat(std::string_view key, float def) const {
    auto e = read(key);
    return e && e->type == Type::Float ? float(e->f) : def;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view def) const {
    auto e = read(key);
    return e && e->type == Type::String ? std::move(e->s) : std::string(def);
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
    write(key, Entry{Type::Int, value, 0, {}});
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    write(key, Entry{Type::Float, 0, double(value), {}});
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    write(key, Entry{Type::String, 0, 0, std::string(value)});
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return read(key).has_value();
}

std::optional<PreferenceStore::Type> PreferenceStore::typeOf(std::string_view key) const {
    auto e = read(key);
    return e ? std::optional<Type>(e->type) : std::nullopt;
}

// ---- Prefs ------------------------------------------------------------------------------

namespace {
PreferenceStore* store() {
    PreferenceStore* s = PreferenceStore::current();
    static bool complained = false;
    if (!s && !complained) {
        log::error(
            "preferences used without a running engine; reads give defaults and writes "
            "are dropped");
        complained = true;
    }
    return s;
}
}  // namespace

int32_t Prefs::getInt(std::string_view key, int32_t def) {
    auto* s = store();
    return s ? s->getInt(key, def) : def;
}
float Prefs::getFloat(std::string_view key, float def) {
    auto* s = store();
    return s ? s->getFloat(key, def) : def;
}
std::string Prefs::getString(std::string_view key, std::string_view def) {
    auto* s = store();
    return s ? s->getString(key, def) : std::string(def);
}
void Prefs::setInt(std::string_view key, int32_t value) {
    if (auto* s = store()) s->setInt(key, value);
}
void Prefs::setFloat(std::string_view key, float value) {
    if (auto* s = store()) s->setFloat(key, value);
}
void Prefs::setString(std::string_view key, std::string_view value) {
    if (auto* s = store()) s->setString(key, value);
}
bool Prefs::hasKey(std::string_view key) {
    auto* s = store();
    return s && s->hasKey(key);
}
void Prefs::deleteKey(std::string_view key) {
    if (auto* s = store()) s->deleteKey(key);
}

}  // namespace eng

// Every engine, headless or windowed, has its preference store in the data folder.
FD_FACILITY("storage", 10, [](eng::Engine& e, const eng::Options&) {
    e.addSystem(std::make_unique<eng::PreferenceStore>(eng::PreferenceStore::defaultFile()));
    return true;
})
