#pragma once
// The shield of the shield prop: a particle burst on `layer`, then it removes itself.
#include "engine/Sprite.h"

class ShieldSprite : public eng::Sprite {
public:
    static ShieldSprite* create(eng::Node* layer);
    void ShowAnim(eng::Node* layer);
    void HideUI();
};
