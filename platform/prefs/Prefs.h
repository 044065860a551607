#pragma once
// The persistent preferences store: 32-bit int and float values under case-sensitive keys.
// Reads come from memory; every write reaches the database file before it returns, or,
// when the file refuses it (busy, full disk), is kept and written, in order, with the next
// write that succeeds and at close. A write never waits long for a busy file.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hy {

class Prefs {
  public:
    Prefs();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Opens the store file (created when missing, its folder 0700). "" or ":memory:" keeps
    // the store in memory only. Returns whether writes reach the file. Only a file that
    // SQLite finds is not a database, or corrupt, is moved aside (the store then starts
    // empty); any other problem leaves the file as it is, with one error line:
    //  - another copy of the game holds the store: its saved progress is read, nothing is
    //    written;
    //  - the file or its folder cannot be written (read-only, immutable, full disk): the
    //    saved progress is read where it can be, and writes stay in memory;
    //  - the file is an SQLite database of something else: it is not touched at all.
    // The files the store makes are the owner's alone (0600).
    bool open(const std::string& path);
    void close();
    const std::string& path() const { return path_; }
    // Whether writes reach the file (false in memory, read-only, or after a failed open).
    bool savesToFile() const { return upsert_ != nullptr; }

    // A missing key, or one holding the other type, reads 0.
    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    bool has(std::string_view key) const;
    bool isFloat(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void remove(std::string_view key);
    void clear();
    // Also forces the file to disk.
    void saveNow();
    // Writes that failed and wait for the next one that succeeds.
    size_t pendingWrites() const { return pending_.size(); }
    size_t size() const { return values_.size(); }
    // Every key, sorted, so a walk over the store is the same on every run.
    std::vector<std::string> keys() const;

  private:
    struct Value {
        bool isFloat = false;
        int i = 0;
        float f = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    int openFile(const std::string& path);
    void closeDb();
    void loadReadOnly(const std::string& path);
    bool lock(const std::string& path);
    static void ownerOnly(const std::string& path);
    void unlock();
    struct Op {
        enum Kind { Set, Remove, Clear } kind;
        std::string key;
        Value v;
    };
    void queue(Op op);
    int run(const Op& op);
    void flush(int waitMs);
    void write(std::string_view key, const Value& v);
    std::vector<Op> pending_; // in order; at most one per key, a clear drops what came before
    Map values_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::string path_;
    std::string lockPath_; // the lock this store holds, "" for none
    bool writeFailing_ = false;
    std::string foreign_; // why the file is another program's
};

// The store of the process (in memory until opened).
Prefs& prefs();

// The user's data folder: --data-dir, else $HEAVYYARD_DATA_DIR, else XDG data home/heavyyard.
std::string dataDir();
void setDataDir(const std::string& dir);
// Creates the data folder when missing: mode 0700, it holds the player's data.
void makeDataDir();
// Whether this process may write the files of data folder `dir`: it holds, or now takes
// and keeps, the one-writer lock the store of that folder holds. False while another copy
// of the game holds it.
bool claimDataDir(const std::string& dir);

} // namespace hy
