#include "platform/prefs/Prefs.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace hy {

namespace fs = std::filesystem;

Prefs::Prefs() = default;
Prefs::~Prefs() { close(); }

void Prefs::close() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (erase_) sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

namespace {
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string asideName(const std::string& path) {
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&t));
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    for (int n = 1; fs::exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}
} // namespace

bool Prefs::openFile(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 2000);
    // WAL with NORMAL sync: a committed write is in the log file when the call returns,
    // so killing the process loses nothing; saveNow checkpoints and syncs.
    if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=NORMAL")) return false;
    if (!exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                   "ival INTEGER NOT NULL, fval REAL NOT NULL)"))
        return false;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, ival, fval FROM prefs", -1, &q, nullptr) != SQLITE_OK) return false;
    Map loaded;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) continue;
        Value v;
        v.isFloat = sqlite3_column_int(q, 1) == 1;
        v.i = int(sqlite3_column_int64(q, 2));
        v.f = float(sqlite3_column_double(q, 3));
        loaded[reinterpret_cast<const char*>(k)] = v;
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return false;
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, kind, ival, fval) VALUES (?1, ?2, ?3, ?4) "
                           "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, ival=excluded.ival, fval=excluded.fval",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) != SQLITE_OK)
        return false;
    values_ = std::move(loaded);
    return true;
}

bool Prefs::open(const std::string& path) {
    close();
    values_.clear();
    path_ = path;
    if (path.empty() || path == ":memory:") return true;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (openFile(path)) return true;
    close();
    values_.clear();
    if (fs::exists(path)) {
        std::string aside = asideName(path);
        fs::rename(path, aside, ec);
        for (const char* ext : {"-wal", "-shm"})
            if (fs::exists(path + ext)) fs::rename(path + ext, aside + ext, ec);
        log::error("Preferences store '" + path + "' could not be read; it was moved to '" + aside +
                   "' and the game starts with an empty store");
        if (openFile(path)) return true;
        close();
    }
    log::error("Preferences store '" + path + "' could not be opened; progress is kept in memory only");
    values_.clear();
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

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }
bool Prefs::isFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.isFloat;
}

void Prefs::write(std::string_view key, const Value& v) {
    auto it = values_.find(key);
    if (it == values_.end()) values_.emplace(std::string(key), v);
    else it->second = v;
    if (!upsert_) return;
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, v.isFloat ? 1 : 0);
    sqlite3_bind_int64(upsert_, 3, v.i);
    sqlite3_bind_double(upsert_, 4, double(v.f));
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        log::error("Preferences store: writing '" + std::string(key) + "' failed: " + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
}

void Prefs::setInt(std::string_view key, int value) { write(key, Value{false, value, 0}); }
void Prefs::setFloat(std::string_view key, float value) { write(key, Value{true, 0, value}); }

void Prefs::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    if (!erase_) return;
    sqlite3_bind_text(erase_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(erase_);
    sqlite3_reset(erase_);
}

void Prefs::clear() {
    values_.clear();
    if (db_) exec(db_, "DELETE FROM prefs");
}

void Prefs::saveNow() {
    if (!db_) return;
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

void setDataDir(const std::string& dir) { dataDirOverride() = dir; }

std::string dataDir() {
    if (!dataDirOverride().empty()) return dataDirOverride();
    if (const char* e = std::getenv("HEAVYYARD_DATA_DIR"); e && *e) return e;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/heavyyard";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/heavyyard";
    return "heavyyard-data";
}

} // namespace hy
