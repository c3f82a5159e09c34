#pragma once
// One cell of a grid view: a node that knows which index of the grid it
// shows. A cell taken out of view forgets its index and waits for reuse.
#include "engine/Node.h"

namespace eng {
struct Touch;
}  // namespace eng

class CCGridViewCell : public eng::Node {
public:
    static constexpr unsigned int kNoIndex = 0xffffffffu;
    static CCGridViewCell* create();

    unsigned int getIdx() const { return idx_; }
    void setIdx(unsigned int i) { idx_ = i; }
    // Forgets the index: the cell is free.
    virtual void reset() { idx_ = kNoIndex; }

    // The grid view passes on the touches of a gesture that began on the cell.
    // The cell answers nothing itself; subclasses that react override these.
    virtual bool ccTouchBegan(eng::Touch*) { return false; }
    virtual void ccTouchMoved(eng::Touch*) {}
    virtual void ccTouchEnded(eng::Touch*) {}
    virtual void ccTouchCancelled(eng::Touch*) {}

private:
    unsigned int idx_ = kNoIndex;
};
