#include "data/BaseDao.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "data/ConfigDao.h"
#include "data/RowReader.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/GameClock.h"

using data::SqlFormat;

namespace {

BaseDao* g_baseDao = nullptr;

constexpr const char* kUserDbName = "kqgame3.db";

constexpr const char* kCreateUserInfo =
    "CREATE TABLE %s(ID INTEGER, Level INTEGER, Health INTEGER, MaxHealth INTEGER, CoolTime LONG, "
    "PreAddTime LONG, Diamond FLOAT, Coin FLOAT, LockLevel INTEGER, IsRecharge INTEGER, IsNew INTEGER, "
    "IsLucky INTEGER, IsBluntshut INTEGER, LoginRewardTime LONG, ContinuousLogin INTEGER)";
constexpr const char* kCreateUserLevelInfo = "CREATE TABLE %s(ID INTEGER, Star INTEGER, Score LONG, PassCount INTEGER)";
constexpr const char* kCreateTest = "CREATE TABLE %s(Level INTEGER, Score FLOAT, IsPass INTEGER)";
constexpr const char* kCreateUserProperty = "CREATE TABLE %s(PID INTEGER, PCount INTERGER, PIsTeach INTERGER)";
constexpr const char* kCreateSetting = "CREATE TABLE %s(Music INTEGER, Sound INTEGER, Cartoon INTEGER);";
constexpr const char* kInsertUserInfo =
    "INSERT INTO %s (ID, Level, Health, MaxHealth, CoolTime, PreAddTime, Diamond, Coin, LockLevel, "
    "IsRecharge, IsNew, IsLucky, IsBluntshut, LoginRewardTime, ContinuousLogin) "
    "VALUES(1, 1, 5, 5, 600, %ld, 0, 0, 0, 0, 0, 0 ,0, 0, 0)";
constexpr const char* kInsertSetting = "INSERT INTO %s(Music, Sound, Cartoon)VALUES(1,1,0);";

bool FileExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void FillUserInfo(DBUserInfo& u, const std::string& name, const char* text) {
    int v = std::atoi(text);
    if (name == "ID") u.ID = v;
    else if (name == "Level") u.Level = v;
    else if (name == "Health") u.Health = v;
    else if (name == "MaxHealth") u.MaxHealth = v;
    else if (name == "CoolTime") u.CoolTime = v;
    else if (name == "PreAddTime") u.PreAddTime = v;
    else if (name == "Diamond") u.Diamond = float(std::strtod(text, nullptr));
    else if (name == "Coin") u.Coin = float(std::strtod(text, nullptr));
    else if (name == "LockLevel") u.LockLevel = v;
    else if (name == "IsRecharge") u.IsRecharge = v;
    else if (name == "IsNew") u.IsNew = v;
    else if (name == "IsLucky") u.IsLucky = v;
    else if (name == "IsBluntshut") u.IsBluntshut = v;
    else if (name == "LoginRewardTime") u.LoginRewardTime = v;
    else if (name == "ContinuousLogin") u.ContinuousLogin = v;
}

// One statement on a connection the caller holds; failures are logged like ExecSql's.
int ExecOn(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) eng::Log("create tb error:%d,reason:%s\n", rc, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

int CountRowsOn(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return -1;
    }
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++n;
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? n : -1;
}

float DiamondsOn(sqlite3* db, bool* ok) {
    float diamonds = 0;
    sqlite3_stmt* stmt = nullptr;
    *ok = false;
    if (sqlite3_prepare(db, SqlFormat("SELECT * FROM %s", "UserInfo").c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return 0;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            if (text && std::strcmp(sqlite3_column_name(stmt, i), "Diamond") == 0)
                diamonds = float(std::strtod(reinterpret_cast<const char*>(text), nullptr));
        }
    }
    sqlite3_finalize(stmt);
    *ok = rc == SQLITE_DONE;
    return diamonds;
}

// A prop's stock grows on its row, or a row is made for a prop never owned before.
int AddPropertyOn(sqlite3* db, int count, int pid) {
    int rows = CountRowsOn(db, SqlFormat("SELECT * FROM %s WHERE PID=%d", "UserProperty", pid));
    if (rows < 0) return SQLITE_ERROR;
    if (rows > 0)
        return ExecOn(db, SqlFormat("UPDATE %s SET PCount = PCount + %d WHERE PID=%d", "UserProperty", count, pid));
    return ExecOn(db, SqlFormat("INSERT INTO %s (PID, PCount, PIsTeach)VALUES(%d, %d, 0)", "UserProperty", pid, count));
}

}  // namespace

BaseDao* BaseDao::instance() {
    if (!g_baseDao) g_baseDao = new BaseDao();
    return g_baseDao;
}

BaseDao* BaseDao::existing() { return g_baseDao; }

void BaseDao::ResetForTest() {
    delete g_baseDao;
    g_baseDao = nullptr;
    ConfigDao::ResetForTest();
}

BaseDao::BaseDao() {
    configDao_ = ConfigDao::sharedConfigDao();
    path_ = eng::FileUtils::getInstance()->getWritablePath() + kUserDbName;
    dao_.setDatabaseName(path_);
    CheckUserFile();
    CreateTables();
}

void BaseDao::CheckUserFile() {
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // Nothing can be written there; saying so once beats a failed write per tap.
        eng::Log("save %s is a directory or device, not a file: progress cannot be kept until it is moved away",
                 path_.c_str());
        return;
    }
    if (!FileExists(path_)) {
        eng::Log("no save at %s: starting a new profile", path_.c_str());
        return;
    }
    // SQLite takes an empty file for a new database, which would quietly start
    // a new profile over whatever emptied it; it is moved aside like any damage.
    if (std::filesystem::file_size(path_, ec) == 0 && !ec) {
        MoveAside("it is empty (0 bytes)");
        return;
    }
    sqlite3* db = dao_.GetDatabase();
    if (!db) return;  // logged by the connection; the file is left as it is
    // Every page is read once: a file cut short at a page boundary still has a
    // good first page and would only fail later, on the player's first read.
    std::string verdict;
    int rc = sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* arg, int n, char** values, char**) {
            if (n > 0 && values[0]) *static_cast<std::string*>(arg) += values[0];
            return 0;
        },
        &verdict, nullptr);
    dao_.CloseConnection(db);
    if (rc == SQLITE_OK && verdict != "ok") rc = SQLITE_CORRUPT;
    if (rc == SQLITE_OK) return;
    if (rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT) {
        eng::Log("save %s cannot be read now (%s); leaving it untouched", path_.c_str(), sqlite3_errstr(rc));
        return;
    }
    // Damaged, cut short or keyed differently: keep the file for recovery and
    // start a new profile beside it, never over it.
    MoveAside(sqlite3_errstr(rc));
}

void BaseDao::MoveAside(const std::string& why) {
    std::string aside;
    for (int n = 1; n < 1000 && aside.empty(); ++n) {
        std::string candidate = path_ + ".damaged-" + std::to_string(n);
        if (!FileExists(candidate)) aside = candidate;
    }
    // With every name taken the file stays: an earlier one is never overwritten.
    if (!aside.empty() && std::rename(path_.c_str(), aside.c_str()) == 0) {
        // Its journal belongs to it, never to the new file made in its place.
        std::string journal = path_ + "-journal";
        if (FileExists(journal)) std::rename(journal.c_str(), (aside + "-journal").c_str());
        eng::Log("save %s cannot be read (%s); moved it to %s and starting a new profile", path_.c_str(),
                 why.c_str(), aside.c_str());
    } else {
        eng::Log("save %s cannot be read (%s) and could not be moved aside; leaving it untouched",
                 path_.c_str(), why.c_str());
    }
}

void BaseDao::CreateTables() {
    // A table and its first row are made in one transaction, so a game killed in
    // between never leaves a profile table without its row.
    long now = long(GameClock::NowMillis() / 1000);
    // Tables an earlier start made are left alone: creating them again would
    // only fail, with an error line on every start.
    auto missing = [this](const char* table) { return TableState(table) != 1; };
    // The first failure is kept: a profile with tables missing is no profile.
    auto note = [this](int rc) {
        if (rc != SQLITE_OK && profileError_.empty()) profileError_ = sqlite3_errstr(rc);
    };
    if (missing("UserInfo"))
        note(Atomic(SqlFormat(kCreateUserInfo, "UserInfo") + ";" + SqlFormat(kInsertUserInfo, "UserInfo", now)));
    if (missing("UserLevelInfo")) note(Exec(SqlFormat(kCreateUserLevelInfo, "UserLevelInfo")));
    if (missing("Test")) note(Exec(SqlFormat(kCreateTest, "Test")));
    if (missing("UserProperty")) note(Exec(SqlFormat(kCreateUserProperty, "UserProperty")));
    if (missing("Setting")) note(Atomic(SqlFormat(kCreateSetting, "Setting") + SqlFormat(kInsertSetting, "Setting")));
    // Files written before the single-transaction start may lack the rows.
    if (CountRows(SqlFormat("SELECT * FROM %s", "UserInfo")) == 0) {
        eng::Log("save %s has no profile row; writing a new one", path_.c_str());
        note(Exec(SqlFormat(kInsertUserInfo, "UserInfo", now)));
    }
    if (CountRows(SqlFormat("SELECT * FROM %s", "Setting")) == 0) note(Exec(SqlFormat(kInsertSetting, "Setting")));
}

int BaseDao::TableState(const char* table) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3* db = dao_.QueryNoClose("SELECT name FROM sqlite_master WHERE type='table' AND name=?", &stmt);
    if (!db) return -1;
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    dao_.CloseSqlite3(db, stmt);
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

int BaseDao::Exec(const std::string& sql) {
    int rc = dao_.ExecSql(sql.c_str());
    if (rc == SQLITE_ERROR && RecoverLostTables()) rc = dao_.ExecSql(sql.c_str());
    return rc;
}

bool BaseDao::Read(const std::string& sql, const std::function<void()>& beginRow,
                   const std::function<void(const std::string&, const char*)>& column) {
    if (data::ForEachRow(dao_, sql, beginRow, column)) return true;
    // A read is often the first thing after the file went away (the map reloads
    // the profile); answering "no profile" there would replace the one in memory.
    return RecoverLostTables() && data::ForEachRow(dao_, sql, beginRow, column);
}

bool BaseDao::RecoverLostTables() {
    // Only a file that reads well and lacks the profile table is remade; one that
    // cannot be read at all is left for the next start's check.
    if (recreating_ || !FileExists(path_) || TableState("UserInfo") != 0) return false;
    // The file went away under the running game (a fresh empty one was opened in
    // its place): make the tables again and let the profile in memory be written
    // back before the caller's statement is retried.
    eng::Log("save %s lost its tables; recreating them", path_.c_str());
    recreating_ = true;
    CreateTables();
    if (recreated_) recreated_();
    recreating_ = false;
    return true;
}

int BaseDao::Atomic(const std::string& statements) {
    // A savepoint works alone (as a transaction of its own) and inside a held
    // batch alike; on failure outside a batch the closed connection rolls it back.
    // Inside a held batch a failure refuses the whole batch, which then rolls back.
    return Exec("SAVEPOINT atomic;" + statements + ";RELEASE atomic;");
}

int BaseDao::CountRows(const std::string& sql) {
    sqlite3* db = dao_.GetDatabase();
    if (!db) return -1;
    int n = CountRowsOn(db, sql);
    dao_.CloseConnection(db);
    return n;
}

std::string BaseDao::ProfileError() {
    if (!profileError_.empty()) return profileError_;
    sqlite3* db = dao_.GetDatabase();
    if (!db) return "the save cannot be opened";
    std::string why = CountRowsOn(db, SqlFormat("SELECT * FROM %s", "UserInfo")) < 0 ? sqlite3_errmsg(db)
                                                                                       : "the save holds no profile";
    dao_.CloseConnection(db);
    return why;
}

DBUserInfoPtr BaseDao::QueryUserInfo() {
    DBUserInfoPtr user;
    Read(SqlFormat("SELECT * FROM  %s", "UserInfo"), [&] { user = DBUserInfo::create(); },
        [&](const std::string& name, const char* text) { FillUserInfo(*user, name, text); });
    return user;
}

int BaseDao::UpdateUserLevelInfo(int level) {
    return Exec(SqlFormat("UPDATE %s SET Level = %d WHERE ID = 1", "UserInfo", level));
}
int BaseDao::UpdateUserLocklevel(int lockLevel) {
    return Exec(SqlFormat("UPDATE %s SET LockLevel = %d WHERE ID = 1", "UserInfo", lockLevel));
}
int BaseDao::UpdateUserLoginRewardTime(long day) {
    return Exec(SqlFormat("UPDATE %s SET LoginRewardTime = %ld WHERE ID = 1", "UserInfo", day));
}
int BaseDao::UpdateUserContinuousLogin(int days) {
    return Exec(SqlFormat("UPDATE %s SET ContinuousLogin = %d WHERE ID = 1", "UserInfo", days));
}
int BaseDao::UpdateUserHealthInfo(int health) {
    return Exec(SqlFormat("UPDATE %s SET Health = %d WHERE ID = 1", "UserInfo", health));
}
int BaseDao::UpdateUserPreAddTimeInfo(int seconds) {
    return Exec(SqlFormat("UPDATE %s SET PreAddTime = %d WHERE ID = 1", "UserInfo", seconds));
}
int BaseDao::AddCoin(float amount) { return Exec(SqlFormat("UPDATE %s SET Coin = Coin + %f", "UserInfo", amount)); }
int BaseDao::ConsumptionCoin(float amount) {
    return Exec(SqlFormat("UPDATE %s SET Coin = Coin - %f", "UserInfo", amount));
}
int BaseDao::AddDiamond(float amount) {
    return Exec(SqlFormat("UPDATE %s SET Diamond = Diamond + %f", "UserInfo", amount));
}

UserLevelDictPtr BaseDao::QueryLevelInfo() {
    auto dict = std::make_shared<UserLevelDict>();
    UserLevelInfoPtr current;
    auto flush = [&] {
        if (current) (*dict)[current->ID] = current;
    };
    bool read = Read(
        SqlFormat("SELECT * FROM  %s", "UserLevelInfo"),
        [&] {
            flush();
            current = UserLevelInfo::create();
        },
        [&](const std::string& name, const char* text) {
            if (name == "ID") current->ID = std::atoi(text);
            else if (name == "Star") current->Star = std::atoi(text);
            else if (name == "Score") current->Score = int(std::atol(text));
            else if (name == "PassCount") current->PassCount = std::atoi(text);
        });
    if (!read) return nullptr;
    flush();
    return dict;
}

int BaseDao::InsertLevelInfo(const UserLevelInfo& info) {
    return Exec(SqlFormat("INSERT INTO %s (ID, Star, Score, PassCount) VALUES(%d, %d, %ld, %d)", "UserLevelInfo",
                          info.ID, info.Star, long(info.Score), info.PassCount));
}

int BaseDao::UpdateLevelInfo(const UserLevelInfo& info) {
    // Stars and score belong together: both or neither reach the disk.
    return Atomic(SqlFormat("UPDATE %s SET Star = %d WHERE ID = %d", "UserLevelInfo", info.Star, info.ID) + ";" +
                  SqlFormat("UPDATE %s SET Score = %ld WHERE ID = %d", "UserLevelInfo", long(info.Score), info.ID));
}

int BaseDao::UpdatePassCount(const UserLevelInfo& info) {
    return Exec(SqlFormat("UPDATE %s SET PassCount = %d WHERE ID = %d", "UserLevelInfo", info.PassCount, info.ID));
}

int BaseDao::GetSumStar() {
    int sum = 0;
    Read("select sum(UserLevelInfo.Star) from UserLevelInfo", [] {},
         [&](const std::string&, const char* text) { sum = std::atoi(text); });
    return sum;
}

PropertyDictPtr BaseDao::ListPropertys() {
    if (!configDao_) return nullptr;
    PropertyDictPtr dict = configDao_->ListPropertys();
    if (!dict) return nullptr;
    for (auto& entry : *dict) {
        PropertyInfoPtr item = entry.second;
        Read(SqlFormat("SELECT * FROM %s WHERE PID=%d", "UserProperty", item->ID), [] {},
             [&](const std::string& name, const char* text) {
                             if (name == "PCount") item->PropertyCount = std::atoi(text);
                             else if (name == "PIsTeach") item->PIsTeach = std::atoi(text);
                         });
    }
    return dict;
}

int BaseDao::AddProperty(int count, int pid) {
    if (pid < 4 || pid > 13) return SQLITE_ERROR;
    int rows = CountRows(SqlFormat("SELECT * FROM %s WHERE PID=%d", "UserProperty", pid));
    if (rows < 0) return SQLITE_ERROR;
    if (rows > 0) return Exec(SqlFormat("UPDATE %s SET PCount = PCount + %d WHERE PID=%d", "UserProperty", count, pid));
    return Exec(SqlFormat("INSERT INTO %s (PID, PCount, PIsTeach)VALUES(%d, %d, 0)", "UserProperty", pid, count));
}

int BaseDao::UsedProperty(int pid) {
    Exec(SqlFormat("UPDATE %s SET PCount = PCount - 1 WHERE PID=%d", "UserProperty", pid));
    return 1;
}

int BaseDao::UpdatePropertyTeach(int pid) {
    return Exec(SqlFormat("UPDATE %s SET PIsTeach = 1 WHERE PID=%d", "UserProperty", pid));
}

int BaseDao::GetPropertyCount(int pid, int defaultCount) {
    int count = defaultCount;
    bool first = true;
    Read(
        SqlFormat("SELECT * FROM %s WHERE PID=%d", "UserProperty", pid), [] {},
        [&](const std::string& name, const char* text) {
            if (first && name == "PCount") {
                count = std::atoi(text);
                first = false;
            }
        });
    return count;
}

BuyPropertyResultPtr BaseDao::BuyProperty(int id, int unlockLevel) {
    BuyPropertyResultPtr result = BuyPropertyResult::create();
    if (!configDao_) return result;
    result->Item = configDao_->GetPropertyInfo(id);
    if (!result->Item) return result;
    const PropertyInfo& item = *result->Item;

    // Paying and delivering are one unit: a failure or a kill between the two
    // gives the diamonds back by rolling back.
    sqlite3* db = dao_.GetDatabase();
    if (!db) return result;
    struct Unit {
        DatabaseDao2& dao;
        sqlite3* db;
        bool done = false;
        ~Unit() {
            if (!done) sqlite3_exec(db, "ROLLBACK TO buy; RELEASE buy;", nullptr, nullptr, nullptr);
            dao.CloseConnection(db);
        }
    } unit{dao_, db};
    if (ExecOn(db, "SAVEPOINT buy") != SQLITE_OK) {
        unit.done = true;
        return result;
    }
    bool readOk = false;
    result->Diamond = DiamondsOn(db, &readOk);
    if (!readOk) return result;
    if (result->Diamond < item.Price) {
        result->Status = BuyPropertyResult::kNotEnoughDiamonds;
        return result;
    }
    if (ExecOn(db, SqlFormat("UPDATE %s SET Diamond = Diamond - %f", "UserInfo", item.Price)) != SQLITE_OK)
        return result;
    int delivered;
    if (item.ID == 1) {
        delivered = ExecOn(db, SqlFormat("UPDATE %s SET Health = Health + %d", "UserInfo", item.BuyCount));
    } else if (item.ID >= 4 && item.ID <= 13) {
        delivered = AddPropertyOn(db, item.BuyCount, item.ID);
    } else if (item.ID == 200 && unlockLevel > 0) {
        // The gate opens with its payment: a kill between the two would keep the
        // diamonds and leave it shut, with no way to pay again.
        delivered = ExecOn(db, SqlFormat("UPDATE %s SET LockLevel = max(LockLevel, %d) WHERE ID = 1", "UserInfo",
                                         unlockLevel));
    } else if (item.ID == 2 || item.ID == 3 || item.ID == 104 || item.ID == 200) {
        delivered = SQLITE_OK;  // the caller hands these over in the running game or on the map
    } else {
        return result;  // nothing to deliver: rolled back
    }
    if (delivered != SQLITE_OK || ExecOn(db, "RELEASE buy") != SQLITE_OK) return result;
    unit.done = true;
    result->Status = BuyPropertyResult::kBought;
    return result;
}

SettingDataPtr BaseDao::QuerySetting() {
    SettingDataPtr setting;
    Read(
        SqlFormat("SELECT * FROM %s", "Setting"), [&] { setting = SettingData::create(); },
        [&](const std::string& name, const char* text) {
            if (name == "Music") setting->Music = std::atoi(text);
            else if (name == "Sound") setting->Sound = std::atoi(text);
            else if (name == "Cartoon") setting->Cartoon = std::atoi(text);
        });
    return setting;
}

int BaseDao::UpdateMusic(int v) { return Exec(SqlFormat("UPDATE %s SET Music=%d", "Setting", v)); }
int BaseDao::UpdateSound(int v) { return Exec(SqlFormat("UPDATE %s SET Sound=%d", "Setting", v)); }
int BaseDao::UpdateCartoon() { return Exec(SqlFormat("UPDATE %s SET Cartoon=1", "Setting")); }

LevelDataPtr BaseDao::QueryLevelConfig(int level) {
    if (!configDao_) return nullptr;
    return configDao_->QueryBoardLevelData(level);
}

BaseDao::WriteBatch::WriteBatch(BaseDao& dao) : dao_(dao) {
    // A save deleted under the running game is made again, and written back from
    // memory, before the group: on the empty file its first write would fail
    // and refuse the whole group.
    if (!dao_.dao_.IsHeld() && !FileExists(dao_.path_) && dao_.TableState("UserInfo") == 0) dao_.RecoverLostTables();
    dao_.dao_.HoldConnection();
}

BaseDao::WriteBatch::~WriteBatch() { Commit(); }

int BaseDao::WriteBatch::Commit() {
    if (!open_) return SQLITE_MISUSE;
    open_ = false;
    return dao_.dao_.ReleaseConnection();
}
