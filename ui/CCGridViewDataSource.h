#pragma once
// What a grid view asks of its owner: the size of every cell, the cell for an
// index (a free one from dequeueCell refilled, or a new one) and the count.
#include "engine/Types.h"

class CCGridView;
class CCGridViewCell;

class CCGridViewDataSource {
public:
    virtual ~CCGridViewDataSource() = default;
    virtual eng::Size cellSizeForGrid(CCGridView* view) = 0;
    virtual CCGridViewCell* GridCellAtIndex(CCGridView* view, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInGridView(CCGridView* view) = 0;
};
