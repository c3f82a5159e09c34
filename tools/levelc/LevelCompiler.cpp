// bubbles-levelc: compiles the level files and the item table into the
// configuration database the game ships.
//   bubbles-levelc --out kqgame3config.db --props properties.txt level001.txt ...
// Any mistake in a source prints "file:line: what is wrong" and writes nothing:
// the database from the last good run is kept.
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/ConfigSchema.h"
#include "data/LevelText.h"

namespace {

// Turns the item table and the level files into one SQLite database. The main function reads and
// parses every source first and gathers all mistakes in one list; only when that list is empty
// does WriteDatabase create the tables and fill them in a single transaction, using Writer to run
// statements and print SQLite's errors. The result goes to a .part file beside the target and is
// renamed over it at the end. ReadWhole returns false only if a file cannot be opened, so an empty
// file is passed to the parser as empty text.
bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Borrows the connection: WriteDatabase opens and closes it, and has to finalize the statements
// that Prepare returns.
class Writer {
public:
    explicit Writer(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        std::fprintf(stderr, "bubbles-levelc: %s\n", message ? message : "write failed");
        // SQLite allocates the message, so it must be freed with SQLite's own function, which
        // accepts null.
        sqlite3_free(message);
        return false;
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bubbles-levelc: %s\n", sqlite3_errmsg(db_));
            return nullptr;
        }
        return st;
    }
    // Meant for statements that return no rows, as only SQLITE_DONE counts as success. The reset
    // makes the statement ready for the next row, and clearing the bindings sets its parameters
    // back to NULL; otherwise a short map row would keep the last cell of the row before it.
    bool Step(sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) return true;
        std::fprintf(stderr, "bubbles-levelc: %s\n", sqlite3_errmsg(db_));
        return false;
    }

private:
    sqlite3* db_;
};

bool WriteDatabase(const std::string& path, const std::vector<data::PropertySource>& items,
                   const std::vector<data::LevelSource>& levels) {
    // A file left by an interrupted run would otherwise be opened and added to.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "bubbles-levelc: cannot create %s\n", path.c_str());
        // SQLite normally hands back a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return false;
    }
    Writer w(db);
    // The page size has to be set before the first table is created. The chain stops at the first
    // failure, and the inserts below then belong to the one transaction begun here.
    bool ok = w.Exec("PRAGMA page_size=4096") && w.Exec("BEGIN") && w.Exec(data::kCreateConfigVersion) &&
              w.Exec(data::kCreateProperty) && w.Exec(data::kCreateLevelMap) && w.Exec(data::kCreateLevelConfig);
    sqlite3_stmt* version = ok ? w.Prepare("INSERT INTO ConfigVersion(Version) VALUES(?)") : nullptr;
    sqlite3_stmt* item = ok ? w.Prepare("INSERT INTO Property VALUES(?,?,?,?,?,?,?,?,?)") : nullptr;
    sqlite3_stmt* row = ok ? w.Prepare("INSERT INTO LevelMap VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)") : nullptr;
    sqlite3_stmt* config = ok ? w.Prepare("INSERT INTO LevelConfig VALUES(?,?,?,?,?,?,?,?,?,?,?)") : nullptr;
    // If an earlier step failed, all four are null, so this also carries that failure on.
    ok = version && item && row && config;
    if (ok) {
        sqlite3_bind_int(version, 1, data::kRequiredConfigVersion);
        ok = w.Step(version);
    }
    for (size_t i = 0; ok && i < items.size(); ++i) {
        const data::PropertySource& p = items[i];
        // The insert names no columns, so these numbers must follow the column order of the
        // Property table in the schema.
        sqlite3_bind_int(item, 1, p.ID);
        sqlite3_bind_text(item, 2, p.Name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 3, p.NameKey.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(item, 4, p.PropertyCount);
        sqlite3_bind_int(item, 5, p.MinLevel);
        sqlite3_bind_double(item, 6, p.Price);
        sqlite3_bind_text(item, 7, p.AffectKey.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(item, 8, p.BuyCount);
        sqlite3_bind_text(item, 9, p.Icon.c_str(), -1, SQLITE_TRANSIENT);
        ok = w.Step(item);
    }
    for (size_t i = 0; ok && i < levels.size(); ++i) {
        const data::LevelSource& l = levels[i];
        for (size_t r = 0; ok && r < l.rows.size(); ++r) {
            // Parameters count from 1: level, row number from 0, then the cells. Cell 0 goes to
            // parameter 3 and cell 10 to parameter 13, the last one in the statement.
            sqlite3_bind_int(row, 1, l.level);
            sqlite3_bind_int(row, 2, int(r));
            // col_10 of an odd row stays NULL: that cell does not exist.
            for (size_t c = 0; c < l.rows[r].size(); ++c)
                sqlite3_bind_text(row, int(c) + 3, l.rows[r][c].c_str(), -1, SQLITE_TRANSIENT);
            ok = w.Step(row);
        }
        if (!ok) break;
        sqlite3_bind_int(config, 1, l.level);
        int k = 2;
        // The values are bound in the order in which the parser holds them, from parameter 2 on,
        // so that order must match the columns of LevelConfig.
        for (const auto& v : l.values) sqlite3_bind_double(config, k++, v.second);
        ok = w.Step(config);
    }
    // Open statements would keep sqlite3_close from closing the database. Finalizing a null
    // pointer does nothing, so this also works after a failed Prepare.
    for (sqlite3_stmt* st : {version, item, row, config}) sqlite3_finalize(st);
    ok = ok && w.Exec("COMMIT");
    sqlite3_close(db);
    // Without the commit the file holds no usable data, so it is removed.
    if (!ok) std::remove(path.c_str());
    return ok;
}

int Usage() {
    std::fprintf(stderr, "usage: bubbles-levelc --out FILE --props FILE LEVELFILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, props;
    std::vector<std::string> levelFiles;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option in last place has no value, fails this test and falls through to the check for
        // a leading dash, which prints the usage. Words without a dash are level files, wherever
        // they stand.
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--props" && i + 1 < argc) props = argv[++i];
        else if (!a.empty() && a[0] == '-') return Usage();
        else levelFiles.push_back(a);
    }
    if (out.empty() || props.empty() || levelFiles.empty()) return Usage();

    std::vector<std::string> errors;
    std::string text;
    std::vector<data::PropertySource> items;
    if (!ReadWhole(props, text)) errors.push_back(props + ":1: cannot be read");
    else items = data::ParsePropertyText(props, text, errors);
    std::vector<data::LevelSource> levels;
    for (const std::string& f : levelFiles) {
        if (!ReadWhole(f, text)) {
            errors.push_back(f + ":1: cannot be read");
            continue;
        }
        levels.push_back(data::ParseLevelText(f, text, errors));
    }
    // Runs after the loop because it looks at the levels as a set.
    data::CheckLevelSet(levels, errors);
    if (!errors.empty()) {
        // The last good database stays: the game in the build tree keeps working
        // while the designer fixes the file.
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "bubbles-levelc: %zu mistakes, %s left as it was\n", errors.size(), out.c_str());
        return 1;
    }
    // Written aside and renamed, so a failed run never leaves half a database.
    std::string temp = out + ".part";
    // The temporary file has the target's path plus a suffix, so both are in the same directory
    // and the rename need not cross file systems. The remove covers the case where the database
    // was written but the rename failed.
    if (!WriteDatabase(temp, items, levels) || std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        return 1;
    }
    std::printf("bubbles-levelc: %zu levels, %zu items -> %s\n", levels.size(), items.size(), out.c_str());
    return 0;
}
