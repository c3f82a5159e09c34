#pragma once
// A blast bubble on the board: once bubbles around it begin to go, it counts
// down one per shot from 10, and the level is lost when it reaches 0 -- unless
// it has fallen first, which freezes it.
#include "bubbles/BaseBubble.h"
#include "engine/Containers.h"

class BlastBubble : public BaseBubble {
public:
    static constexpr int kStartCount = 10;
    static BlastBubble* create();

    void SetRowCol(int row, int col);
    void ShowTime();
    void TimerCallback(float dt);
    void ShowEndGame();
    void HideMengSprite();

    void CheckAroundBubbleCount() override;
    void BubbleFall() override;

    int getCountdown() const { return countdown; }
    bool getFallen() const { return fallen; }
    bool getStarted() const { return started; }
    int getMaxAround() const { return maxAround; }
    eng::Sprite* getNumberSprite() const { return numberSprite; }

protected:
    BlastBubble();
    ~BlastBubble() override;

    int countdown = kStartCount;
    eng::Sprite* numberSprite = nullptr;
    eng::Sprite* ringSprite = nullptr;
    int maxAround = 0;
    eng::RefArray* neighbours;  // retained
    bool fallen = false;
    bool started = false;
};
