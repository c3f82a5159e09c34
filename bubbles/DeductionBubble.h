#pragma once
// A coloured bubble that costs its points when it falls into a container.
// Burst in a group it behaves like a normal bubble.
#include "bubbles/NormalBubble.h"

class DeductionBubble : public NormalBubble {
public:
    static DeductionBubble* create();
    // As the normal bubble's, and the deduction mark on top.
    bool SetBubbleColor(BubbleColor color) override;
    // It never reports a kind of its own.
    BubbleType getbubbleType() const override { return BubbleType::None; }
    void HideWasChoiecd(float delay) override;
    void BubbleFall() override;

protected:
    DeductionBubble();
};
