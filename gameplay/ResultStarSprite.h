#pragma once
// A star of the result dialog: lights one after another, then pulses and spins.
#include <functional>

#include "engine/Sprite.h"

class ResultStarSprite : public eng::Sprite {
public:
    static ResultStarSprite* create(int index);
    bool InitData(int index);
    void ResetStar();
    // Lights after its turn's wait; `settled` is called half a second after it lit.
    void LightenStar(std::function<void()> settled = nullptr);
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
