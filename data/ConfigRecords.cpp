/*
 * Turns the text code of one map cell into a bubble record and appends it to the level's list, in
 * the order of the calls.
 */
#include "data/ConfigRecords.h"

#include <cstdlib>
#include <cstring>

void LevelData::SetBubbleAttribute(int row, int col, const char* code) {
    if (!code || col < 0 || col >= 11 - (row % 2)) return;
    if (std::strcmp(code, "0") == 0) return;
    BubbleAttributePtr cell = BubbleAttribute::create();
    cell->setRow(row);
    cell->setCol(col);
    // Pieces after the third are ignored; missing ones stay 0.
    const char* p = code;
    for (int piece = 0; piece < 3; ++piece) {
        // atoi stops at the comma: "1,3" yields 1, then 3, and the state keeps its default.
        int value = std::atoi(p);
        if (piece == 0) cell->setType(value);
        else if (piece == 1) cell->setColor(value);
        else cell->setStatues(value);
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
    BubbleAtArray.push_back(cell);
}
