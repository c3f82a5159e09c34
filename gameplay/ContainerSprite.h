#pragma once
// One of the five containers at the bottom that catch falling bubbles. Its
// kind (1 to 3) picks the picture; the index it is created with picks the points.
#include "engine/Sprite.h"

class ContainerSprite : public eng::Sprite {
public:
    static ContainerSprite* create(int index);
    ~ContainerSprite() override;
    bool InitData(int index);
    // The glow that lights when a bubble lands; added to `batch`.
    void InitEffect(eng::Node* batch);
    // A bubble landed: glow and squash; returns the container's points.
    int ShowLight();
    void HideEffect();
    int getIndex() const { return index_; }
    eng::Sprite* getGlowSprite() const { return glowSprite_; }
    // Points for the value `index` was created with: 0, 100, 500, 1000, 0.
    static int PointsForIndex(int index);

private:
    int index_ = 0;
    eng::Sprite* glowSprite_ = nullptr;
};
