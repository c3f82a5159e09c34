#pragma once
// The level map, as far as it goes so far: the world map pictures filling the
// window, the start splash over them, and the waiting tune. A finger on the
// screen darkens the splash a little and lifting it plays the button sound,
// so the player sees the game is listening.
#include "engine/Layer.h"
#include "engine/Sprite.h"

class LevelLayer : public eng::Layer {
public:
    static LevelLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // The start splash (null when its image is missing).
    eng::Sprite* getLogo() const { return logo_; }
    // How many map pieces the background is made of.
    int getMapPieceCount() const { return mapPieces_; }

private:
    void BuildMap();

    eng::Sprite* logo_ = nullptr;  // child of this layer
    int mapPieces_ = 0;
};
