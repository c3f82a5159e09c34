#pragma once
// The one read pattern of both databases: columns are read as text and matched
// by name, never by position.
#include <functional>
#include <string>

#include "data/DatabaseDao.h"

namespace data {

// Runs sql and, for each row, calls beginRow() and then column(name, text) for
// every column that is not NULL. False when no connection or statement was had.
bool ForEachRow(DatabaseDao& dao, const std::string& sql, const std::function<void()>& beginRow,
                const std::function<void(const std::string& name, const char* text)>& column);

inline bool ForEachRow(DatabaseDao& dao, const std::string& sql,
                       const std::function<void(const std::string& name, const char* text)>& column) {
    return ForEachRow(dao, sql, [] {}, column);
}

}  // namespace data
