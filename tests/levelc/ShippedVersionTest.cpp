// An installed game keeps its working copy of the configuration until the
// copy's version is below the one the game requires, so shipped items, goals
// or boards that change under the same version never reach a player who had
// played before: they go on playing the old boards, and replays recorded on
// the new ones are refused as "changed". Each version is given to one set of
// data; this pins the data of the current one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "data/ConfigSchema.h"

namespace {

// Every row of the tables the game reads, in stored order, columns by name.
std::string ShippedData() {
    const std::string path = std::string(BUBBLES_ASSET_DIR) + "/" + data::kConfigDbName;
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    for (const char* table : {"Property", "LevelConfig", "LevelMap"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table + " ORDER BY rowid").c_str(), -1, &st, nullptr);
        out += table;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            out += '\x1e';
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* v = sqlite3_column_text(st, c);
                out += sqlite3_column_name(st, c);
                out += v ? '=' : '~';
                if (v) out += reinterpret_cast<const char*>(v);
                out += '\x1f';
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

std::string Digest(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits: enough to tell two data sets apart
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The data each version was given to. Versions before 2 shipped many sets under
// one number; from 2 on, each changed set takes the next number.
const std::map<int, std::string> kVersions = {
    {2, "1a3cad5fa3effcb4"},
};

TEST(ShippedVersion, TheShippedDataIsTheSetItsVersionWasGivenTo) {
    const std::string shipped = ShippedData();
    ASSERT_NE(shipped.find("LevelMap\x1e"), std::string::npos) << "no compiled configuration in " BUBBLES_ASSET_DIR;
    const int version = data::kRequiredConfigVersion;
    const auto given = kVersions.find(version);
    ASSERT_NE(given, kVersions.end()) << "version " << version << " has no data set here: add {" << version << ", \""
                                      << Digest(shipped) << "\"}";
    EXPECT_EQ(Digest(shipped), given->second)
        << "the shipped items, goals or boards changed since version " << version
        << " was given: raise data::kRequiredConfigVersion (data/ConfigSchema.h) to " << version + 1 << " and add {"
        << version + 1 << ", \"" << Digest(shipped) << "\"} here, so installed games take the new file";
}

}  // namespace
