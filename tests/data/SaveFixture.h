#pragma once
// A writable directory of its own for each test, the persistence singletons back
// at first use, a fixed clock and the log captured.
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/BaseDao.h"
#include "data/ConfigDao.h"
#include "data/UserDbKey.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "progress/HealthUtil.h"
#include "tests/support/TestSupport.h"

namespace savetest {

// A fixed moment: 2023-11-14 22:13:20 UTC.
constexpr int64_t kEpochMillis = 1700000000000LL;

inline void ResetPersistence() {
    HealthUtil::ResetForTest();
    BaseData::ResetForTest();
    BaseDao::ResetForTest();  // and the configuration dao
    data::UserDbKey::ResetForTest();
    AudioEffectManager::ResetForTest();
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("BUBBLES_DB_KEY");
        ResetPersistence();
        GameClock::SetForTest(kEpochMillis);
        eng::FileUtils::resetInstance();
        eng::FileUtils::getInstance()->setWritablePath(dir.path());
        eng::FileUtils::getInstance()->setSearchPaths({std::string(BUBBLES_ASSET_DIR) + "/"});
        eng::SetLogQuiet(getenv("SAVE_TEST_LOG") == nullptr);
        eng::SetLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        eng::SetLogSink({});
        ResetPersistence();
        GameClock::Reset();
        unsetenv("BUBBLES_DB_KEY");
    }

    // Restarts the game: every singleton is made afresh from the files on disk.
    void Restart() { ResetPersistence(); }

    bool Logged(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::string UserPath() const { return dir.file("kqgame3.db"); }
    std::string ConfigPath() const { return dir.file("kqgame3config.db"); }

    // Runs sql on the user file keyed the cipher's default way, as any other tool
    // would; returns the rows as "a|b|c" lines, or "ERROR: ..." on failure.
    std::string QueryWithPassphrase(const std::string& sql, const std::string& key = "hbnqoxc203ta71km") const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(UserPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(db, key.data(), int(key.size()));
        std::string out;
        char* message = nullptr;
        int rc = sqlite3_exec(
            db, sql.c_str(),
            [](void* arg, int n, char** values, char**) {
                std::string& o = *static_cast<std::string*>(arg);
                for (int i = 0; i < n; ++i) o += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
                o += "\n";
                return 0;
            },
            &out, &message);
        if (rc != SQLITE_OK) out = std::string("ERROR: ") + (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        return out;
    }

    testsupport::TempDir dir;
    std::vector<std::string> log;
};

}  // namespace savetest
