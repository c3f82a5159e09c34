#pragma once
// A stone: never joins a group; it leaves the board only by falling.
#include "bubbles/BaseBubble.h"

class StoneBubble : public BaseBubble {
public:
    static StoneBubble* create();
    void BubbleFall() override;

protected:
    StoneBubble();
};
