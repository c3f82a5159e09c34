#pragma once
// A cover over an outer container, put up by a prop: it bounces falling bubbles
// away and breaks after 15 hits.
#include "engine/Sprite.h"

class b2Body;

class ContainerCoverSprite : public eng::Sprite {
public:
    static constexpr int kTag = 3;
    static constexpr int kHitsToBreak = 15;
    static ContainerCoverSprite* create();
    // Showing resets the hit count and gives the cover a body.
    void SetVisible(bool visible);
    // A falling bubble struck the cover whose body is `body`.
    void SetCount(b2Body* body);
    int getHitCount() const { return hitCount_; }
    b2Body* getBody() const { return body_; }

private:
    int hitCount_ = 0;
    b2Body* body_ = nullptr;
};
