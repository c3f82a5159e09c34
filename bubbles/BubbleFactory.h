#pragma once
// Turns level-map records into bubbles, for the board and for the cannon, and
// owns the per-level colour shuffle: map colours are rotated through a fixed
// permutation by a factor drawn once per level.
#include "data/ConfigRecords.h"
#include "engine/Ref.h"

namespace eng { class Node; }
class BaseBubble;

class BubbleFactory : public eng::Ref {
public:
    static BubbleFactory* sharedBubbleFactory();
    static void ResetForTest();

    // colorFactor = 1 + a time-seeded draw of 0..7; returns it.
    int SetColorFactor();
    int getColorFactor() const { return colorFactor; }
    void setColorFactor(int f) { colorFactor = f; }
    // The shown colour of a map colour code.
    int ColorTransformation(int code) const;

    // The board bubble of a record, or null.
    BaseBubble* GetBubble(const BubbleAttribute* attribute, eng::Node* pageLayer, eng::Node* effectLayer);
    // The cannon bubble of a record, or null.
    BaseBubble* GetShootBubble(const BubbleAttribute* attribute, eng::Node* pageLayer, eng::Node* effectLayer);

private:
    BubbleFactory() = default;
    int colorFactor = 0;
};
