#include "platform/prefs/Prefs.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace hy {

namespace fs = std::filesystem;

Prefs::Prefs() = default;
Prefs::~Prefs() {
    close();
}

void Prefs::closeDb() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (erase_) sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

namespace {
// Any SQLite code that is not one of its own: the file opened, but only for reading.
constexpr int kOpenedReadOnly = SQLITE_READONLY;
// Not an SQLite code: the file is a database of another program.
constexpr int kForeign = 0x10000;
// How long a write waits for a busy file; once writes are failing, not at all, so the
// frame never waits on the store. Opening and closing wait longer.
constexpr int kWriteWaitMs = 100;
constexpr int kOpenWaitMs = 5000;

// "" for a database with no tables or this game's table, else what makes it another's.
std::string foreignSchema(sqlite3* db, int& rc) {
    std::vector<std::string> tables;
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &q, nullptr);
    if (rc != SQLITE_OK) return {};
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        if (const unsigned char* n = sqlite3_column_text(q, 0))
            tables.emplace_back(reinterpret_cast<const char*>(n));
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return {};
    rc = SQLITE_OK;
    if (tables.empty()) return {};
    if (std::find(tables.begin(), tables.end(), "prefs") == tables.end())
        return "it holds tables of another program and no prefs table";
    std::vector<std::string> columns;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &q, nullptr);
    if (rc != SQLITE_OK) return {};
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        if (const unsigned char* n = sqlite3_column_text(q, 0))
            columns.emplace_back(reinterpret_cast<const char*>(n));
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return {};
    rc = SQLITE_OK;
    for (const char* c : {"key", "kind", "ival", "fval"})
        if (std::find(columns.begin(), columns.end(), c) == columns.end())
            return std::string("its prefs table has no ") + c + " column";
    return {};
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool isCorrupt(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}
bool isBusy(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

std::string asideName(const std::string& path) {
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&t));
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// The player's data is theirs alone: folders the store creates are 0700.
void makeFolder(const fs::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    if (fs::exists(dir, ec)) return;
    makeFolder(dir.parent_path());
    ::mkdir(dir.c_str(), 0700);
}

// A path as an SQLite file URI, every byte that could mean something there escaped.
std::string fileUri(const std::string& path) {
    std::string abs = fs::absolute(path).string();
    std::string out = "file:";
    const char* hex = "0123456789ABCDEF";
    for (unsigned char c : abs) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

using Row = std::tuple<std::string, bool, long long, double>; // key, is float, int, float

int readRows(sqlite3* db, std::vector<Row>& rows) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, ival, fval FROM prefs", -1, &q, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) continue;
        rows.emplace_back(reinterpret_cast<const char*>(k), sqlite3_column_int(q, 1) == 1,
                          sqlite3_column_int64(q, 2), sqlite3_column_double(q, 3));
    }
    sqlite3_finalize(q);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// An int written by something else that does not fit 32 bits is clamped, with a line.
template <class Map> Map valuesOf(const std::vector<Row>& rows, const std::string& path) {
    Map out;
    for (auto& [key, isFloat, ival, fval] : rows) {
        long long i = std::clamp<long long>(ival, INT_MIN, INT_MAX);
        if (i != ival)
            log::error("Preferences store '" + path + "': '" + key + "' holds " + std::to_string(ival) +
                       ", which does not fit a 32-bit int; it reads " + std::to_string(i));
        auto& v = out[key];
        v.isFloat = isFloat;
        v.i = int(i);
        v.f = float(fval);
    }
    return out;
}

// Locks held by this process, by lock file: two stores of one process may share a file,
// two processes may not.
struct HeldLock {
    int fd;
    int users;
};
std::map<std::string, HeldLock>& heldLocks() {
    // Never destroyed: the store of prefs() is, at exit, after this would have been.
    static auto* m = new std::map<std::string, HeldLock>;
    return *m;
}
} // namespace

namespace {
std::string lockPathOf(const std::string& store) {
    std::error_code ec;
    return fs::weakly_canonical(fs::absolute(store + ".lock", ec), ec).string();
}
// Takes, or shares within this process, the lock at `lockPath`. False only when another
// process holds it; a folder that cannot be written cannot be written by another copy
// either, and the write itself then says what is wrong.
bool takeLock(const std::string& lockPath, bool& held) {
    held = false;
    auto& locks = heldLocks();
    if (auto it = locks.find(lockPath); it != locks.end()) {
        ++it->second.users;
        held = true;
        return true;
    }
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    locks[lockPath] = {fd, 1};
    held = true;
    return true;
}
} // namespace

bool Prefs::lock(const std::string& path) {
    std::string lockPath = lockPathOf(path);
    bool held = false;
    if (!takeLock(lockPath, held)) return false;
    if (held) lockPath_ = lockPath;
    return true;
}

bool claimDataDir(const std::string& dir) {
    // Claimed once and kept until exit: the folder's files stay this copy's to write.
    static auto* claimed = new std::map<std::string, bool>;
    std::string lockPath = lockPathOf(dir + "/prefs.sqlite3");
    if (auto it = claimed->find(lockPath); it != claimed->end() && it->second) return true;
    bool held = false;
    if (!takeLock(lockPath, held)) return false;
    if (held) (*claimed)[lockPath] = true;
    return true;
}

void Prefs::unlock() {
    if (lockPath_.empty()) return;
    auto& held = heldLocks();
    if (auto it = held.find(lockPath_); it != held.end() && --it->second.users == 0) {
        ::close(it->second.fd);
        held.erase(it);
    }
    lockPath_.clear();
}

void Prefs::close() {
    // What failed to save gets a last, longer chance.
    flush(kOpenWaitMs);
    pending_.clear();
    closeDb();
    unlock();
}

int Prefs::openFile(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Another program holding a write for a moment is waited for.
    sqlite3_busy_timeout(db_, kOpenWaitMs);
    // SQLite falls back to reading a file it may not write (read-only, immutable).
    if (sqlite3_db_readonly(db_, "main") == 1) return kOpenedReadOnly;
    // Another program's database is left exactly as it is: no table, no journal mode.
    foreign_ = foreignSchema(db_, rc);
    if (rc != SQLITE_OK) return rc;
    if (!foreign_.empty()) return kForeign;
    // WAL with NORMAL sync: a committed write is in the log file when the call returns,
    // so killing the process loses nothing; saveNow checkpoints and syncs.
    if ((rc = exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return rc;
    if ((rc = exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return rc;
    if ((rc = exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                        "ival INTEGER NOT NULL, fval REAL NOT NULL)")) != SQLITE_OK)
        return rc;
    std::string check;
    rc = sqlite3_exec(
        db_, "PRAGMA quick_check",
        [](void* out, int, char** v, char**) {
            auto& s = *static_cast<std::string*>(out);
            if (s.empty() && v[0]) s = v[0];
            return 0;
        },
        &check, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (check != "ok") return SQLITE_CORRUPT;
    std::vector<Row> rows;
    if ((rc = readRows(db_, rows)) != SQLITE_OK) return rc;
    if ((rc = sqlite3_prepare_v2(db_,
                                 "INSERT INTO prefs (key, kind, ival, fval) VALUES (?1, ?2, ?3, ?4) "
                                 "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, ival=excluded.ival, "
                                 "fval=excluded.fval",
                                 -1, &upsert_, nullptr)) != SQLITE_OK)
        return rc;
    if ((rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr)) != SQLITE_OK)
        return rc;
    values_ = valuesOf<Map>(rows, path);
    sqlite3_busy_timeout(db_, kWriteWaitMs);
    return SQLITE_OK;
}

void Prefs::loadReadOnly(const std::string& path) {
    // Read-only first (it sees the other copy's latest writes), then as an immutable file
    // (a folder where not even the shared-memory file can be made).
    for (int attempt = 0; attempt < 2 && values_.empty(); ++attempt) {
        sqlite3* db = nullptr;
        std::string name = attempt == 0 ? path : fileUri(path) + "?immutable=1";
        int flags = SQLITE_OPEN_READONLY | (attempt == 0 ? 0 : SQLITE_OPEN_URI);
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            std::vector<Row> rows;
            if (readRows(db, rows) == SQLITE_OK) values_ = valuesOf<Map>(rows, path);
        }
        sqlite3_close(db);
    }
}

namespace {
// Side files that a failed open made and that hold nothing are taken away again, so a
// read-only or full store is left as it was found.
struct SideFiles {
    std::string path;
    bool store = false, wal = false, shm = false; // there before the open
    explicit SideFiles(const std::string& p) : path(p) {
        std::error_code ec;
        store = fs::exists(fs::symlink_status(p, ec));
        wal = fs::exists(fs::symlink_status(p + "-wal", ec));
        shm = fs::exists(fs::symlink_status(p + "-shm", ec));
    }
    void removeNewEmpty() const {
        std::error_code ec;
        auto emptyFile = [&](const std::string& f) {
            return fs::is_regular_file(f, ec) && fs::file_size(f, ec) == 0;
        };
        if (!wal && emptyFile(path + "-wal")) fs::remove(path + "-wal", ec);
        // The shared-memory file only indexes the log: without a log it holds nothing.
        if (!shm && !fs::exists(path + "-wal", ec)) fs::remove(path + "-shm", ec);
        if (!store && emptyFile(path)) fs::remove(path, ec);
    }
};
} // namespace

bool Prefs::open(const std::string& path) {
    close();
    values_.clear();
    pending_.clear();
    writeFailing_ = false;
    path_ = path;
    if (path.empty() || path == ":memory:") return true;
    makeFolder(fs::path(path).parent_path());
    std::error_code ec;
    const bool empty = fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0;
    const SideFiles before(path);
    const std::string store = "Preferences store '" + path + "'";
    const std::string notSaved = "this copy shows the progress saved so far and saves nothing";
    if (!lock(path)) {
        log::error(store + " is in use by another copy of the game; " + notSaved);
        loadReadOnly(path);
        return false;
    }
    // Made by the game, the store is the owner's alone; SQLite gives its side files the
    // store's mode.
    if (!before.store) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) ::close(fd);
    }
    int rc = openFile(path);
    if (rc == SQLITE_OK) {
        // A missing file is a first start; an empty one lost what it held elsewhere.
        if (empty) log::error(store + " was an empty file; a new store was made");
        ownerOnly(path);
        return true;
    }
    const std::string reason = rc == kForeign ? foreign_ : sqlite3_errstr(rc);
    closeDb();
    values_.clear();
    if (!isCorrupt(rc)) unlock();
    if (rc == kForeign) {
        log::error(store + " is not a store of this game (" + reason +
                   "); it is left as it is and progress is kept in memory and will not be saved");
        before.removeNewEmpty();
        return false;
    }
    if (rc == kOpenedReadOnly) {
        log::error(store + " is read-only; progress will not be saved");
        loadReadOnly(path);
        before.removeNewEmpty();
        return false;
    }
    if (isBusy(rc)) {
        log::error(store + " is locked by another copy of the game; " + notSaved);
        loadReadOnly(path);
        return false;
    }
    if (!isCorrupt(rc)) {
        // A full disk or a folder the player cannot write: the file is kept as it is.
        log::error(store + " cannot be written (" + reason +
                   "); progress is kept in memory and will not be saved");
        loadReadOnly(path);
        before.removeNewEmpty();
        return false;
    }
    std::string aside = asideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        log::error(store + " could not be read (" + reason + ") and could not be moved aside (" +
                   std::strerror(errno) + "); the file is left as it is and progress is kept in memory");
        unlock();
        return false;
    }
    std::string sideFiles;
    for (const char* ext : {"-wal", "-shm"})
        if (fs::exists(path + ext, ec) && ::rename((path + ext).c_str(), (aside + ext).c_str()) != 0)
            sideFiles += std::string(sideFiles.empty() ? "" : ", ") + "its " + (ext + 1) +
                         " file could not be moved (" + std::strerror(errno) + ")";
    log::error(store + " could not be read (" + reason + "); it was moved to '" + aside +
               "' and the game starts with an empty store" + (sideFiles.empty() ? "" : "; " + sideFiles));
    if ((rc = openFile(path)) == SQLITE_OK) {
        ownerOnly(path);
        return true;
    }
    close();
    values_.clear();
    log::error(store + " could not be made (" + std::string(sqlite3_errstr(rc)) +
               "); progress is kept in memory and will not be saved");
    return false;
}

int Prefs::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() || it->second.isFloat ? 0 : it->second.i;
}

float Prefs::getFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() || !it->second.isFloat ? 0.0f : it->second.f;
}

bool Prefs::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}
std::vector<std::string> Prefs::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& kv : values_)
        out.push_back(kv.first);
    std::sort(out.begin(), out.end());
    return out;
}
bool Prefs::isFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.isFloat;
}

int Prefs::run(const Op& op) {
    int rc = SQLITE_OK;
    switch (op.kind) {
    case Op::Set:
        sqlite3_bind_text(upsert_, 1, op.key.data(), int(op.key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, op.v.isFloat ? 1 : 0);
        sqlite3_bind_int64(upsert_, 3, op.v.i);
        sqlite3_bind_double(upsert_, 4, double(op.v.f));
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        break;
    case Op::Remove:
        sqlite3_bind_text(erase_, 1, op.key.data(), int(op.key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(erase_);
        sqlite3_reset(erase_);
        break;
    case Op::Clear:
        rc = exec(db_, "DELETE FROM prefs");
        break;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Prefs::queue(Op op) {
    if (!upsert_) return;
    if (op.kind == Op::Clear)
        pending_.clear();
    else
        std::erase_if(pending_, [&](const Op& o) { return o.kind != Op::Clear && o.key == op.key; });
    pending_.push_back(std::move(op));
}

// Writes what is pending, in one transaction. One line when saving starts to fail, not
// one per write; the values stay in memory and are written when saving works again.
void Prefs::flush(int waitMs) {
    if (!upsert_ || pending_.empty()) return;
    sqlite3_busy_timeout(db_, waitMs);
    int rc = SQLITE_OK;
    std::string why;
    if (pending_.size() == 1) {
        rc = run(pending_[0]);
        if (rc != SQLITE_OK) why = sqlite3_errmsg(db_);
    } else {
        rc = exec(db_, "BEGIN IMMEDIATE");
        for (size_t i = 0; rc == SQLITE_OK && i < pending_.size(); ++i)
            rc = run(pending_[i]);
        if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        }
    }
    sqlite3_busy_timeout(db_, kWriteWaitMs);
    if (rc == SQLITE_OK) {
        if (writeFailing_ && pending_.size() > 1)
            log::debug("Preferences store '" + path_ + "': saving works again; the " +
                       std::to_string(pending_.size()) + " changes kept in memory were saved");
        pending_.clear();
        writeFailing_ = false;
#ifdef __EMSCRIPTEN__
        // The browser's files live in memory: each committed write goes on to IndexedDB.
        EM_ASM(if (Module.hyStoreWritten) Module.hyStoreWritten(););
#endif
        return;
    }
    if (writeFailing_) return;
    writeFailing_ = true;
    log::error("Preferences store '" + path_ + "': saving failed (" + why +
               "); progress is kept in memory until saving works again");
}

void Prefs::write(std::string_view key, const Value& v) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), v);
    else
        it->second = v;
    queue({Op::Set, std::string(key), v});
    flush(writeFailing_ ? 0 : kWriteWaitMs);
}

void Prefs::setInt(std::string_view key, int value) {
    write(key, Value{false, value, 0});
}
void Prefs::setFloat(std::string_view key, float value) {
    write(key, Value{true, 0, value});
}

void Prefs::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    queue({Op::Remove, std::string(key), {}});
    flush(writeFailing_ ? 0 : kWriteWaitMs);
}

void Prefs::clear() {
    values_.clear();
    queue({Op::Clear, {}, {}});
    flush(writeFailing_ ? 0 : kWriteWaitMs);
}

void Prefs::saveNow() {
    if (!upsert_) return;
    flush(kWriteWaitMs);
    exec(db_, "PRAGMA wal_checkpoint(FULL)");
}

void Prefs::ownerOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return;
    for (const char* ext : {"", "-wal", "-shm"})
        ::chmod((path + ext).c_str(), 0600);
}

Prefs& prefs() {
    static Prefs p;
    return p;
}

namespace {
std::string& dataDirOverride() {
    static std::string d;
    return d;
}
} // namespace

void setDataDir(const std::string& dir) {
    dataDirOverride() = dir;
}

std::string dataDir() {
    if (!dataDirOverride().empty()) return dataDirOverride();
    if (const char* e = std::getenv("HEAVYYARD_DATA_DIR"); e && *e) return e;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/heavyyard";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/heavyyard";
    return "heavyyard-data";
}

void makeDataDir() {
    makeFolder(dataDir());
}

} // namespace hy
