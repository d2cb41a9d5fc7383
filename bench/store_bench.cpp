// The profile store against the plainest code doing the same work, measured side by side:
// reads against a lookup in a std::unordered_map<std::string, int>, durable writes against a
// bare prepared SQLite statement doing the same INSERT OR REPLACE on the same table with the
// same journal settings. Each iteration times one batch of the store and one of the baseline;
// the reported time is the store's, and the counter "ratio" is store time / baseline time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/store/ProfileStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keys as the game forms them: fixed names, and prefixes followed by numbers.
std::vector<std::string> GameKeys() {
    std::vector<std::string> keys = {"TypeGame", "OfflineMode", "MainIDSkin", "Coin",       "Elo",
                                     "ResultElo", "NamePlayer", "SizeRoom",   "BestScore1", "BestDistance1"};
    for (int type = 0; type < 4; ++type) {
        keys.push_back("CurrentLevel" + std::to_string(type));
        for (int level = 0; level < 10; ++level) keys.push_back("LevelMode" + std::to_string(type) + std::to_string(level));
    }
    for (int skin = 0; skin < 15; ++skin) {
        keys.push_back("Skin" + std::to_string(skin));
        keys.push_back("TimeIDTry" + std::to_string(skin));
    }
    return keys;
}

// A directory of its own on the same disk as a real profile would be, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vh-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Runs `batch` calls of `store` and then of `baseline` per iteration, timing each batch.
template <class Store, class Baseline>
void Compare(benchmark::State& state, int batch, double targetRatio, Store store, Baseline baseline) {
    double storeSeconds = 0, baselineSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < batch; ++i) store(i);
        auto middle = Clock::now();
        for (int i = 0; i < batch; ++i) baseline(i);
        auto end = Clock::now();
        storeSeconds += Seconds(middle - start);
        baselineSeconds += Seconds(end - middle);
        state.SetIterationTime(Seconds(middle - start));
    }
    double calls = static_cast<double>(state.iterations()) * batch;
    state.counters["store_ns"] = storeSeconds / calls * 1e9;
    state.counters["baseline_ns"] = baselineSeconds / calls * 1e9;
    state.counters["ratio"] = storeSeconds / baselineSeconds;
    state.counters["target"] = targetRatio;
}

void StoreReadVsMapLookup(benchmark::State& state) {
    const std::vector<std::string> keys = GameKeys();
    auto store = vh::ProfileStore::InMemory();
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < keys.size(); ++i) {
        store->SetInt(keys[i], static_cast<int>(i));
        map[keys[i]] = static_cast<int>(i);
    }
    Compare(
        state, 1000, 2.0,
        [&](int i) { benchmark::DoNotOptimize(store->GetInt(keys[i % keys.size()])); },
        [&](int i) { benchmark::DoNotOptimize(map.find(keys[i % keys.size()])->second); });
}

void StoreWriteVsBareSqlite(benchmark::State& state) {
    const std::vector<std::string> keys = GameKeys();
    TempDir dir;
    auto store = vh::ProfileStore::Open((dir.path / "profile.db").string());

    // The same table, journal mode and synchronous level as the store's file.
    sqlite3* db = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_open((dir.path / "bare.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL,"
                 " kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2), value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO profile (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                       SQLITE_PREPARE_PERSISTENT, &write, nullptr);

    Compare(
        state, 100, 1.3, [&](int i) { store->SetInt(keys[i % keys.size()], i); },
        [&](int i) {
            const std::string& key = keys[i % keys.size()];
            sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(write, 2, 0);
            sqlite3_bind_int(write, 3, i);
            if (sqlite3_step(write) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(write);
        });
    sqlite3_finalize(write);
    sqlite3_close(db);
}

BENCHMARK(StoreReadVsMapLookup)->UseManualTime();
BENCHMARK(StoreWriteVsBareSqlite)->UseManualTime();

}  // namespace
