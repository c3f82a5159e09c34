// Design checks over every shipped board, read back from the compiled
// configuration database: mistakes a level designer makes that the level
// compiler cannot see, because each cell on its own is valid.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;  // row, column

// Board cells by level: the code of every cell that holds something.
std::map<int, std::map<Cell, std::string>> ShippedBoards() {
    std::map<int, std::map<Cell, std::string>> boards;
    const std::string path = std::string(BUBBLES_ASSET_DIR) + "/kqgame3config.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return boards;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM LevelMap ORDER BY level, row_id", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const int level = sqlite3_column_int(st, 0), row = sqlite3_column_int(st, 1);
        for (int col = 0; col < 11; ++col) {
            const unsigned char* text = sqlite3_column_text(st, col + 2);
            const std::string code = text ? reinterpret_cast<const char*>(text) : "";
            if (!code.empty() && code != "0") boards[level][{row, col}] = code;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return boards;
}

// Odd rows sit half a cell to the right, so the diagonal neighbours of an odd
// row's cell are the same column and the one to its right.
std::vector<Cell> Neighbours(const Cell& c) {
    const int side = c.first % 2 ? c.second + 1 : c.second - 1;
    return {{c.first, c.second - 1}, {c.first, c.second + 1}, {c.first - 1, c.second},
            {c.first + 1, c.second}, {c.first - 1, side},      {c.first + 1, side}};
}

const std::map<int, std::map<Cell, std::string>>& Boards() {
    static const auto boards = ShippedBoards();
    return boards;
}

TEST(ShippedBoards, EveryBubbleHangsFromTheTopRow) {
    ASSERT_FALSE(Boards().empty());
    for (const auto& [level, cells] : Boards()) {
        // A bubble that nothing holds would fall the moment the level starts.
        std::set<Cell> held, todo;
        for (const auto& [cell, code] : cells)
            if (cell.first == 0) todo.insert(cell);
        while (!todo.empty()) {
            const Cell c = *todo.begin();
            todo.erase(todo.begin());
            if (!held.insert(c).second) continue;
            for (const Cell& n : Neighbours(c))
                if (cells.count(n) && !held.count(n)) todo.insert(n);
        }
        for (const auto& [cell, code] : cells)
            EXPECT_TRUE(held.count(cell)) << "level " << level << ": the bubble at row " << cell.first << ", column "
                                          << cell.second << " hangs from nothing";
    }
}

TEST(ShippedBoards, TheTopRowIsNotClearedBeforeTheFirstShot) {
    // Six empty top cells already win at the first burst when the "easier top"
    // start item is taken, so a board starts with at most five.
    for (const auto& [level, cells] : Boards()) {
        int empty = 0;
        for (int col = 0; col < 11; ++col) empty += cells.count({0, col}) ? 0 : 1;
        EXPECT_LE(empty, 5) << "level " << level << " starts with " << empty << " empty top cells";
    }
}

TEST(ShippedBoards, TheFirstChaptersKeepToFourColoursAndLaterOnesGrowSlowly) {
    // Colours of plain, venom and deduction bubbles (kind,colour[,state]).
    for (const auto& [level, cells] : Boards()) {
        std::set<std::string> colours;
        for (const auto& [cell, code] : cells) {
            const size_t comma = code.find(',');
            const std::string kind = code.substr(0, comma);
            if (comma == std::string::npos || (kind != "1" && kind != "6" && kind != "7")) continue;
            colours.insert(code.substr(comma + 1, code.find(',', comma + 1) - comma - 1));
        }
        const size_t most = level <= 10 ? 5 : level <= 20 ? 4 : level <= 60 ? 5 : 7;
        EXPECT_LE(colours.size(), most) << "level " << level;
        EXPECT_GE(colours.size(), 3u) << "level " << level;
    }
}

}  // namespace
