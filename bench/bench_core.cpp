// Core costs against their bare floors, measured in the same run:
// a frame of 1000 behaviours vs 1000 virtual calls; a store read vs a hash-map lookup;
// a store write vs a bare prepared SQLite upsert in WAL mode.

#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Does a single increment per frame, so the time measured is mostly the runtime's own dispatch.
struct Counter : hy::Behaviour {
    int n = 0;
    void onFrame() override { ++n; }
};

// One object per behaviour, st.range(0) of them. The run with 0 gives the cost of an empty frame,
// to subtract from the run with 1000.
void BM_Frame1000Behaviours(benchmark::State& st) {
    hy::Runtime rt;
    for (int i = 0; i < st.range(0); ++i)
        rt.scene().createObject("O" + std::to_string(i)).add<Counter>();
    // An untimed frame first keeps first-frame work out of the measured loop.
    rt.frame(1.0 / 60.0);
    for (auto _ : st)
        rt.frame(1.0 / 60.0);
}
BENCHMARK(BM_Frame1000Behaviours)->Arg(1000)->Arg(0);

struct Base {
    virtual ~Base() = default;
    virtual void tick() = 0;
};
struct Impl : Base {
    int n = 0;
    // DoNotOptimize makes the compiler carry out each increment instead of dropping or merging
    // them.
    void tick() override { benchmark::DoNotOptimize(++n); }
};

// Real virtual calls: without this gcc sees the one derived class in this file and inlines
// the call behind a type check, which no behaviour loop can do. Clang does not guess the
// type without whole-program information, and knows no such attribute.
#if defined(__GNUC__) && !defined(__clang__)
#define HY_REAL_VIRTUAL_CALLS __attribute__((optimize("no-devirtualize-speculatively", "no-devirtualize")))
#else
#define HY_REAL_VIRTUAL_CALLS
#endif
HY_REAL_VIRTUAL_CALLS void BM_Floor1000VirtualCalls(benchmark::State& st) {
    std::vector<std::unique_ptr<Base>> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back(std::make_unique<Impl>());
    for (auto _ : st)
        for (auto& p : v)
            p->tick();
}
BENCHMARK(BM_Floor1000VirtualCalls);

// Gives 77 distinct keys: 7 plain names, Star0 to Star59, and 0Ring0 to 9Ring0. Both read
// benchmarks use the same set, so their key lengths and counts match.
std::vector<std::string> sampleKeys() {
    std::vector<std::string> k;
    const char* base[] = {"TruckLevelID", "TruckLevelNum", "Coins", "map2", "sayi", "FirstRun", "LevelXP"};
    for (auto* b : base)
        k.push_back(b);
    for (int i = 0; i < 60; ++i)
        k.push_back("Star" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        k.push_back(std::to_string(i) + "Ring0");
    return k;
}

void BM_PrefsRead(benchmark::State& st) {
    hy::Prefs p;
    p.open(":memory:");
    auto keys = sampleKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        p.setInt(keys[i], int(i));
    size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(p.getInt(keys[i]));
        // Wraps with a comparison, since a modulo would add a division to the time of a very short
        // read.
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_PrefsRead);

void BM_FloorHashMapRead(benchmark::State& st) {
    std::unordered_map<std::string, int> m;
    auto keys = sampleKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        m[keys[i]] = int(i);
    size_t i = 0;
    for (auto _ : st) {
        auto it = m.find(keys[i]);
        benchmark::DoNotOptimize(it == m.end() ? 0 : it->second);
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(BM_FloorHashMapRead);

// Returns a path in a folder of this process's own, after removing the database and its -wal and
// -shm side files, so each write benchmark starts from an empty store.
std::string tempDb(const char* name) {
    auto d = std::filesystem::temp_directory_path() / ("hy-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    auto f = d / name;
    std::filesystem::remove(f);
    std::filesystem::remove(f.string() + "-wal");
    std::filesystem::remove(f.string() + "-shm");
    return f.string();
}

void BM_PrefsWrite(benchmark::State& st) {
    hy::Prefs p;
    p.open(tempDb("prefs.sqlite3"));
    int v = 0;
    // The value differs on each pass, so no write repeats what is already stored.
    for (auto _ : st)
        p.setInt("Coins", ++v);
}
BENCHMARK(BM_PrefsWrite);

void BM_FloorBareUpsert(benchmark::State& st) {
    sqlite3* db = nullptr;
    sqlite3_open(tempDb("bare.sqlite3").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // In WAL mode NORMAL syncs at checkpoints and not at each commit, so the loop does not time a
    // disk sync per upsert.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY, kind INTEGER, ival INTEGER, fval REAL)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO kv (key, kind, ival, fval) VALUES (?1, ?2, ?3, ?4) ON CONFLICT(key) DO UPDATE "
        "SET kind=excluded.kind, ival=excluded.ival, fval=excluded.fval",
        -1, &s, nullptr);
    int v = 0;
    for (auto _ : st) {
        // The literal outlives the statement, so SQLITE_STATIC lets SQLite use it without a copy;
        // 5 is its length in bytes.
        sqlite3_bind_text(s, 1, "Coins", 5, SQLITE_STATIC);
        sqlite3_bind_int(s, 2, 0);
        sqlite3_bind_int64(s, 3, ++v);
        sqlite3_bind_double(s, 4, 0.0);
        // With no transaction open, each step commits on its own. The reset is needed before the
        // statement can be bound and run again.
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
}
BENCHMARK(BM_FloorBareUpsert);

} // namespace

BENCHMARK_MAIN();
