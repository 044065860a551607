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

void Prefs::close() {
    closeDb();
    unlock();
}

namespace {
// Any SQLite code that is not one of its own: the file opened, but only for reading.
constexpr int kOpenedReadOnly = SQLITE_READONLY;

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

bool Prefs::lock(const std::string& path) {
    std::error_code ec;
    std::string lockPath = fs::weakly_canonical(fs::absolute(path + ".lock", ec), ec).string();
    auto& held = heldLocks();
    if (auto it = held.find(lockPath); it != held.end()) {
        ++it->second.users;
        lockPath_ = lockPath;
        return true;
    }
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A folder that cannot be written cannot be written by another copy either; the
    // store's own open says what is wrong.
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held[lockPath] = {fd, 1};
    lockPath_ = lockPath;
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

int Prefs::openFile(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Another copy of the game holding a write for a moment is waited for.
    sqlite3_busy_timeout(db_, 5000);
    // SQLite falls back to reading a file it may not write (read-only, immutable).
    if (sqlite3_db_readonly(db_, "main") == 1) return kOpenedReadOnly;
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

bool Prefs::open(const std::string& path) {
    close();
    values_.clear();
    writeFailing_ = false;
    path_ = path;
    if (path.empty() || path == ":memory:") return true;
    makeFolder(fs::path(path).parent_path());
    std::error_code ec;
    const bool empty = fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0;
    const std::string store = "Preferences store '" + path + "'";
    const std::string notSaved = "this copy shows the progress saved so far and saves nothing";
    if (!lock(path)) {
        log::error(store + " is in use by another copy of the game; " + notSaved);
        loadReadOnly(path);
        return false;
    }
    int rc = openFile(path);
    if (rc == SQLITE_OK) {
        // A missing file is a first start; an empty one lost what it held elsewhere.
        if (empty) log::error(store + " was an empty file; a new store was made");
        return true;
    }
    const std::string reason = sqlite3_errstr(rc);
    closeDb();
    values_.clear();
    if (!isCorrupt(rc)) unlock();
    if (rc == kOpenedReadOnly) {
        log::error(store + " is read-only; progress will not be saved");
        loadReadOnly(path);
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
    if ((rc = openFile(path)) == SQLITE_OK) return true;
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

// One line when saving starts to fail, not one per write; the values stay in memory.
void Prefs::written(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE) {
        writeFailing_ = false;
#ifdef __EMSCRIPTEN__
        // The browser's files live in memory: each committed write goes on to IndexedDB.
        EM_ASM(if (Module.hyStoreWritten) Module.hyStoreWritten(););
#endif
        return;
    }
    if (writeFailing_) return;
    writeFailing_ = true;
    log::error("Preferences store '" + path_ + "': saving failed (" + sqlite3_errmsg(db_) +
               "); progress is kept in memory until saving works again");
}

void Prefs::write(std::string_view key, const Value& v) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), v);
    else
        it->second = v;
    if (!upsert_) return;
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, v.isFloat ? 1 : 0);
    sqlite3_bind_int64(upsert_, 3, v.i);
    sqlite3_bind_double(upsert_, 4, double(v.f));
    written(sqlite3_step(upsert_));
    sqlite3_reset(upsert_);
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
    if (!erase_) return;
    sqlite3_bind_text(erase_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    written(sqlite3_step(erase_));
    sqlite3_reset(erase_);
}

void Prefs::clear() {
    values_.clear();
    if (upsert_) written(exec(db_, "DELETE FROM prefs"));
}

void Prefs::saveNow() {
    if (!upsert_) return;
    exec(db_, "PRAGMA wal_checkpoint(FULL)");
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
