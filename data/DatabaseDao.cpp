#include "data/DatabaseDao.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "data/UserDbKey.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/StringFormat.h"

namespace {

// Another program (the sqlcipher shell, a backup) may hold the file for a moment;
// waiting briefly beats failing a player's write.
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

DatabaseDao::~DatabaseDao() {
    if (held_) {
        // Holds may still be nested here; a depth of 1 lets this single release reach the commit.
        holdDepth_ = 1;
        ReleaseConnection();
    }
    path_.reset();
}

sqlite3* DatabaseDao::GetDatabase() {
    // A group that failed writes nothing more: its commit would land a part of it.
    if (HoldFailed()) return nullptr;
    if (held_) return held_;
    return Open();
}

sqlite3* DatabaseDao::Open() {
    if (!path_) {
        eng::Log("DatabaseName is NULL");
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path_->c_str(), &db);
    if (rc == SQLITE_CANTOPEN) {
        // The data directory was deleted under the running game: it is made
        // again, so what the game holds can still be written. Only the game's
        // own data directory: a path never set up is an error to report.
        const std::filesystem::path dir = std::filesystem::path(*path_).parent_path();
        const std::filesystem::path writable =
            std::filesystem::path(eng::FileUtils::getInstance()->getWritablePath()).lexically_normal();
        std::error_code ec;
        if (!dir.empty() && (dir / "").lexically_normal() == writable && !std::filesystem::exists(dir, ec) &&
            std::filesystem::create_directories(dir, ec)) {
            eng::Log("data directory %s was gone; made it again", dir.c_str());
            sqlite3_close(db);
            db = nullptr;
            rc = sqlite3_open(path_->c_str(), &db);
        }
    }
    if (rc != SQLITE_OK) {
        if (rc != lastOpenError_) eng::Log("open db error:%d,reason:%s\n", rc, sqlite3_errstr(rc));
        lastOpenError_ = rc;
        sqlite3_close(db);
        return nullptr;
    }
    lastOpenError_ = SQLITE_OK;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!keyed_) return db;
    std::string key = data::UserDbKey::DerivesOnEveryOpen() ? data::UserDbKey::Passphrase()
                                                            : data::UserDbKey::RawKeyFor(*path_);
    if (key.empty() || sqlite3_key(db, key.data(), int(key.size())) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // The rollback journal stays on with full syncs; kept in place between
    // commits (its header cleared) it saves creating and deleting a file on
    // every write. A wrong key or damaged file fails here silently and is
    // reported by the statement that follows.
    sqlite3_exec(db, "PRAGMA journal_mode=PERSIST", nullptr, nullptr, nullptr);
    return db;
}

int DatabaseDao::ExecSql(const char* sql) { return ExecSql(sql, nullptr, nullptr); }

int DatabaseDao::ExecSql(const char* sql, int (*callback)(void*, int, char**, char**), void* arg) {
    sqlite3* db = GetDatabase();
    if (!db) return SQLITE_ERROR;
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, callback, arg, &message);
    if (rc != SQLITE_OK) eng::Log("create tb error:%d,reason:%s\n", rc, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    if (rc != SQLITE_OK && db == held_) holdError_ = rc;
    CloseConnection(db);
    return rc;
}

sqlite3* DatabaseDao::QueryNoClose(const char* sql, sqlite3_stmt** stmt) {
    *stmt = nullptr;
    sqlite3* db = GetDatabase();
    if (!db) return nullptr;
    if (sqlite3_prepare(db, sql, -1, stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        CloseConnection(db);
        return nullptr;
    }
    return db;
}

// Under a hold the statement belongs to the held connection and must be finalized before the
// outermost release, whose sqlite3_close refuses to close while a statement is open.
int DatabaseDao::Query(const char* sql, sqlite3_stmt** stmt) {
    *stmt = nullptr;
    sqlite3* db = GetDatabase();
    if (!db) return SQLITE_ERROR;
    int rc = sqlite3_prepare(db, sql, -1, stmt, nullptr);
    if (rc == SQLITE_OK) {
        if (db != held_) sqlite3_close_v2(db);  // deferred until the caller finalizes the statement
    } else {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        CloseConnection(db);
    }
    return rc;
}

int DatabaseDao::CloseSqlite3(sqlite3* db, sqlite3_stmt* stmt) {
    // The statement goes first, for the same reason: an open one would keep sqlite3_close from
    // closing.
    sqlite3_finalize(stmt);
    CloseConnection(db);
    return 1;
}

void DatabaseDao::CloseConnection(sqlite3* db) {
    if (db && db != held_) sqlite3_close(db);
}

bool DatabaseDao::HoldConnection() {
    if (holdDepth_ > 0) {
        ++holdDepth_;
        return !HoldFailed();
    }
    holdDepth_ = 1;
    holdError_ = SQLITE_OK;
    sqlite3* db = Open();
    if (!db) {
        holdError_ = SQLITE_CANTOPEN;
        return false;
    }
    char* message = nullptr;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // Another program holds the save: the whole group is refused, not a part of it.
        eng::Log("create tb error:%d,reason:%s\n", rc, message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        sqlite3_close(db);
        holdError_ = rc;
        return false;
    }
    held_ = db;
    return true;
}

int DatabaseDao::ReleaseConnection() {
    if (holdDepth_ == 0) return SQLITE_OK;
    if (--holdDepth_ > 0) return holdError_;
    int rc = holdError_;
    holdError_ = SQLITE_OK;
    sqlite3* db = held_;
    held_ = nullptr;
    if (!db) return rc;
    if (rc == SQLITE_OK) {
        char* message = nullptr;
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &message);
        if (rc != SQLITE_OK) eng::Log("create tb error:%d,reason:%s\n", rc, message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
    }
    sqlite3_close(db);  // anything not committed rolls back here
    return rc;
}

namespace data {

std::string SqlFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = eng::StringFormatV(format, args);
    va_end(args);
    return out;
}

}  // namespace data
