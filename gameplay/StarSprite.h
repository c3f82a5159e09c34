#pragma once
// A star on the score bar; it lights once per level as its threshold is reached.
#include "engine/Sprite.h"

class StarSprite : public eng::Sprite {
public:
    static StarSprite* create(int n);
    bool InitData(int n);
    // Lit frame and the star sound, the first time only.
    void LightenStarf();
    void ResetData();
    int getKind() const { return kind_; }
    bool getIsLit() const { return isLit_; }

private:
    int kind_ = 1;
    bool isLit_ = false;
};
