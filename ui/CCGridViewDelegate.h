#pragma once
// What a grid view tells its owner: taps on cells, the highlight of the cell
// under the finger, and a cell about to be recycled. As a scroll delegate it
// also hears every scroll.
#include "engine/ScrollView.h"

class CCGridView;
class CCGridViewCell;

class CCGridViewDelegate : public eng::ScrollViewDelegate {
public:
    // A touch that began on the cell, did not become a drag and was lifted
    // over the grid view.
    virtual void GridCellTouched(CCGridView* view, CCGridViewCell* cell, eng::Touch* touch) = 0;
    virtual void GridCellHighlight(CCGridView*, CCGridViewCell*) {}
    virtual void GridCellUnhighlight(CCGridView*, CCGridViewCell*) {}
    virtual void GridCellWillRecycle(CCGridView*, CCGridViewCell*) {}
};
