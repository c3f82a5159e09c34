#pragma once
// Connections to the game's two SQLite files. Each operation opens its own
// connection, does its one piece of work and closes it again; a reader that gets
// a connection back from QueryNoClose closes it with CloseSqlite3 when done.
// DatabaseDao reads the plain configuration file; DatabaseDao2 keys every
// connection for the encrypted user file.
#include <sqlcipher/sqlite3.h>

#include <memory>
#include <string>

class DatabaseDao {
public:
    DatabaseDao() = default;
    ~DatabaseDao();
    DatabaseDao(const DatabaseDao&) = delete;
    DatabaseDao& operator=(const DatabaseDao&) = delete;

    // Null (no path) until the owner sets it.
    const std::string* getDatabaseName() const { return path_.get(); }
    void setDatabaseName(const std::string& path) { path_ = std::make_unique<std::string>(path); }

    // An open connection, or null (logged) when there is no path or it cannot be opened.
    sqlite3* GetDatabase();
    // SQLite's result code; 1 when no connection could be had.
    int ExecSql(const char* sql);
    int ExecSql(const char* sql, int (*callback)(void*, int, char**, char**), void* arg);
    // The connection with the prepared statement in *stmt, or null (nothing left open).
    sqlite3* QueryNoClose(const char* sql, sqlite3_stmt** stmt);
    // The prepare result; the connection goes away when the caller finalizes *stmt.
    int Query(const char* sql, sqlite3_stmt** stmt);
    // Finalizes and closes; always 1.
    int CloseSqlite3(sqlite3* db, sqlite3_stmt* stmt);

    // Closes a connection from GetDatabase, unless it is the held one.
    void CloseConnection(sqlite3* db);
    // Between Hold and Release every operation runs on one connection inside one
    // transaction, committed by the outermost Release: a group of writes costs
    // one open and one sync, and reaches the disk all together or not at all.
    // Once a statement of the group fails (or the transaction could not be
    // begun) the rest are refused and the outermost Release rolls back; Release
    // answers SQLite's code of the first failure, 0 when all landed.
    bool HoldConnection();
    int ReleaseConnection();
    bool IsHeld() const { return held_ != nullptr; }
    // A group of writes is open and one of them has failed.
    bool HoldFailed() const { return holdDepth_ > 0 && holdError_ != SQLITE_OK; }

protected:
    explicit DatabaseDao(bool keyed) : keyed_(keyed) {}

private:
    sqlite3* Open();

    bool keyed_ = false;
    std::unique_ptr<std::string> path_;
    sqlite3* held_ = nullptr;
    int holdDepth_ = 0;
    int holdError_ = SQLITE_OK;
    // The open failure last logged: the same one again is not worth a line on
    // every statement of a session.
    int lastOpenError_ = SQLITE_OK;
};

// The user database: same operations, every connection keyed.
class DatabaseDao2 : public DatabaseDao {
public:
    DatabaseDao2() : DatabaseDao(true) {}
};

namespace data {

// Formats an SQL text with numbers only; the callers' formats name fixed tables.
std::string SqlFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace data
