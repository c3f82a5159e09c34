#pragma once
// A star of the result dialog: lights one after another, then pulses and spins.
#include "engine/Sprite.h"

class ResultStarSprite : public eng::Sprite {
public:
    static ResultStarSprite* create(int index);
    bool InitData(int index);
    void ResetStar();
    void LightenStar();
    void PlayAudio();
    void HideEffect();
    void HideSmallStar();
    int getIndex() const { return index_; }

private:
    void ShowLitFrame();
    void PulseStep();
    int index_ = 1;
    eng::Node* effect_ = nullptr;
};
