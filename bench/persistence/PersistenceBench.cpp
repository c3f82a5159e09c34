// What the save costs. "DefaultKeyedOpen" is one connection keyed the way the
// cipher does it by default (the full key derivation on every open); the others
// run the game's own code, which derives the page key once per file.
// "LevelPassKeyOncePaired" runs the same level-pass writes twice in every
// iteration, once with the game's key derived once per file and once with
// every connection keyed by default, and gives the ratio of the two.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/BaseDao.h"
#include "data/UserDbKey.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// The save lives on the same disk as the build, not in memory, so fsync counts.
struct SaveDir {
    std::string path;
    SaveDir() {
        std::string tmpl = (std::filesystem::current_path() / "bench-save-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl + "/";
        eng::SetLogQuiet(true);
        eng::FileUtils::getInstance()->setWritablePath(path);
        BaseDao::ResetForTest();
        data::UserDbKey::ResetForTest();
        BaseDao::instance();  // creates the save and its first profile
        UserLevelInfo first;
        first.ID = 1;
        first.Star = 1;
        first.Score = 900;
        first.PassCount = 1;
        BaseDao::instance()->InsertLevelInfo(first);
    }
    ~SaveDir() {
        BaseDao::ResetForTest();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

SaveDir& Save() {
    static SaveDir dir;
    return dir;
}

void DefaultKeyedOpen(benchmark::State& state) {
    Save();
    const std::string file = BaseDao::instance()->Path();
    const std::string& key = data::UserDbKey::Passphrase();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_key(db, key.data(), int(key.size()));
        int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (rc != SQLITE_OK) state.SkipWithError("default keyed open failed");
    }
}

void KeyedSelect(benchmark::State& state) {
    Save();
    for (auto _ : state) {
        DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
        if (!user) state.SkipWithError("profile not read");
        benchmark::DoNotOptimize(user);
    }
}

void KeyedWrite(benchmark::State& state) {
    Save();
    int health = 0;
    for (auto _ : state) {
        if (BaseDao::instance()->UpdateUserHealthInfo(health++ % 5) != 0) state.SkipWithError("write failed");
    }
}

// Everything passing a level writes: pass count, best star and score, the
// frontier, the life given back and the coins won. Batched as the game does it
// (one connection, one commit), or statement by statement for comparison.
int OneLevelPass(BaseDao* dao, UserLevelInfo& result, bool batched = true) {
    result.PassCount++;
    result.Score++;
    std::unique_ptr<BaseDao::WriteBatch> batch;
    if (batched) batch = std::make_unique<BaseDao::WriteBatch>(*dao);
    return dao->UpdatePassCount(result) | dao->UpdateLevelInfo(result) | dao->UpdateUserLevelInfo(2) |
           dao->UpdateUserHealthInfo(5) | dao->AddCoin(10);
}

UserLevelInfo FirstLevelResult() {
    UserLevelInfo result;
    result.ID = 1;
    result.Star = 2;
    result.Score = 1000;
    result.PassCount = 1;
    return result;
}

void LevelPass(benchmark::State& state, bool batched) {
    Save();
    BaseDao* dao = BaseDao::instance();
    UserLevelInfo result = FirstLevelResult();
    for (auto _ : state)
        if (OneLevelPass(dao, result, batched) != 0) state.SkipWithError("a level pass write failed");
}

void LevelPassWrites(benchmark::State& state) { LevelPass(state, true); }

void LevelPassKeyOncePaired(benchmark::State& state) {
    Save();
    BaseDao* dao = BaseDao::instance();
    UserLevelInfo result = FirstLevelResult();
    using Clock = std::chrono::steady_clock;
    double once = 0, every = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int rc = OneLevelPass(dao, result);
        const auto t1 = Clock::now();
        data::UserDbKey::SetDeriveOnEveryOpen(true);
        rc |= OneLevelPass(dao, result);
        data::UserDbKey::SetDeriveOnEveryOpen(false);
        const auto t2 = Clock::now();
        if (rc != 0) state.SkipWithError("a level pass write failed");
        once += std::chrono::duration<double>(t1 - t0).count();
        every += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["key_once_ms"] = once / n * 1e3;
    state.counters["key_every_open_ms"] = every / n * 1e3;
    state.counters["ratio"] = every > 0 ? once / every : 0;
}
void LevelPassWritesUnbatched(benchmark::State& state) { LevelPass(state, false); }

}  // namespace

BENCHMARK(DefaultKeyedOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelPassWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelPassWritesUnbatched)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelPassKeyOncePaired)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_MAIN();
