#pragma once
// One cell address of the board (row 0 at the top; 11 cells on even rows, 10 on odd ones).
#include "engine/Ref.h"

class RowColObject : public eng::Ref {
public:
    static RowColObject* create(int row, int col);

    virtual int getRow() const { return Row; }
    virtual void setRow(int v) { Row = v; }
    virtual int getCol() const { return Col; }
    virtual void setCol(int v) { Col = v; }

private:
    int Row = 0;
    int Col = 0;
};
