/*
 * Steps a query through SQLite and hands each row to two callbacks as text, then gives statement
 * and connection back through CloseSqlite3.
 */
#include "data/RowReader.h"

namespace data {

bool ForEachRow(DatabaseDao& dao, const std::string& sql, const std::function<void()>& beginRow,
                const std::function<void(const std::string& name, const char* text)>& column) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3* db = dao.QueryNoClose(sql.c_str(), &stmt);
    if (!db) return false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        beginRow();
        int count = sqlite3_column_count(stmt);
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            const unsigned char* text = sqlite3_column_text(stmt, i);
            // SQLite keeps text valid only until the next step, so a callback must copy what it
            // keeps.
            if (name && text) column(name, reinterpret_cast<const char*>(text));
        }
    }
    dao.CloseSqlite3(db, stmt);
    return true;
}

}  // namespace data
