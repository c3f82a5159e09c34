#pragma once
// The user database "kqgame3.db": the profile row, level results, owned props and
// settings. Every write goes to disk at once; BaseDao keeps no copy (the profile
// in memory is BaseData's). Writes return 0 on success, else SQLite's code (1
// when no connection could be had).
#include <functional>
#include <string>

#include "data/DatabaseDao.h"
#include "data/UserRecords.h"

class ConfigDao;

class BaseDao {
public:
    // Created on first call: places the configuration file, checks the save and
    // creates the tables (and the first profile) when they are new.
    static BaseDao* instance();
    // The singleton if it was made, else null (never creates it).
    static BaseDao* existing();
    // Tests: forget the singleton (and the configuration one it made).
    static void ResetForTest();

    // Profile
    DBUserInfoPtr QueryUserInfo();
    int UpdateUserLevelInfo(int level);
    int UpdateUserLocklevel(int lockLevel);
    int UpdateUserLoginRewardTime(long day);
    int UpdateUserContinuousLogin(int days);
    int UpdateUserHealthInfo(int health);
    int UpdateUserPreAddTimeInfo(int seconds);
    int AddCoin(float amount);
    int ConsumptionCoin(float amount);
    int AddDiamond(float amount);

    // Level results
    UserLevelDictPtr QueryLevelInfo();
    int InsertLevelInfo(const UserLevelInfo& info);
    int UpdateLevelInfo(const UserLevelInfo& info);
    int UpdatePassCount(const UserLevelInfo& info);
    int GetSumStar();

    // Props
    PropertyDictPtr ListPropertys();
    int AddProperty(int count, int pid);
    int UsedProperty(int pid);
    int UpdatePropertyTeach(int pid);
    int GetPropertyCount(int pid, int defaultCount);
    // For item 200, unlockLevel is the gate's level: stored as the highest gate
    // opened in the same transaction as the payment.
    BuyPropertyResultPtr BuyProperty(int id, int unlockLevel = 0);

    // Settings and others
    SettingDataPtr QuerySetting();
    int UpdateMusic(int v);
    int UpdateSound(int v);
    int UpdateCartoon();
    LevelDataPtr QueryLevelConfig(int level);

    // Why the profile could not be made or read, in a few words ("database or
    // disk is full"); the reason SQLite last gave when the profile row is missing.
    std::string ProfileError();
    // Making the tables or the first rows failed at start-up.
    bool CreationFailed() const { return !profileError_.empty(); }

    DatabaseDao2& Dao() { return dao_; }
    const std::string& Path() const { return path_; }
    ConfigDao* Config() const { return configDao_; }

    // Groups the writes made while it lives (a level's end: result, frontier,
    // life, coins) into one connection and one commit: all of them reach the
    // disk or none does. Nests; only the outermost group commits.
    class WriteBatch {
    public:
        explicit WriteBatch(BaseDao& dao);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
        // Ends the group now: 0 when every write of it landed (for a nested group:
        // none has failed so far), else SQLite's code and, outermost, nothing kept.
        int Commit();

    private:
        BaseDao& dao_;
        bool open_ = true;
    };

    // Called when the tables vanished under a running game (the file was deleted)
    // and were made again, so the profile in memory can be written back.
    void SetRecreatedHandler(std::function<void()> handler) { recreated_ = std::move(handler); }

private:
    BaseDao();
    void CheckUserFile();
    // Renames an unusable save to the first free "<save>.damaged-N" and says why.
    void MoveAside(const std::string& why);
    void CreateTables();
    // 1 the table exists, 0 it does not, -1 the file cannot be read.
    int TableState(const char* table);
    int Exec(const std::string& sql);
    // ForEachRow with the same recovery as Exec when the tables have vanished.
    bool Read(const std::string& sql, const std::function<void()>& beginRow,
              const std::function<void(const std::string&, const char*)>& column);
    bool RecoverLostTables();
    int Atomic(const std::string& statements);
    int CountRows(const std::string& sql);

    DatabaseDao2 dao_;
    ConfigDao* configDao_ = nullptr;
    std::string path_;
    std::function<void()> recreated_;
    std::string profileError_;  // the failure that kept the first profile from being made
    bool recreating_ = false;
};
