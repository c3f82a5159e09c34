/*
 * Makes an autoreleased cell address without checking it against the board.
 */
#include "board/RowColObject.h"

RowColObject* RowColObject::create(int row, int col) {
    auto* o = new RowColObject();
    o->Row = row;
    o->Col = col;
    o->autorelease();
    return o;
}
