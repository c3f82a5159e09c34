#pragma once
// The level map, as far as it goes so far: the world map pictures filling the
// window, the start splash over them, and the waiting tune. A finger on the
// screen darkens the splash a little and lifting it plays the button sound,
// so the player sees the game is listening.
#include "engine/Sprite.h"
#include "ui/BaseLayer.h"

class LevelLayer : public BaseLayer {
public:
    static LevelLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // Builds the map, its buttons, the lives bar and the settings panel
    // (the start screen calls it while loading).
    void CreateUI();
    // Shows or hides the map with everything on it.
    void UpdateMapItemVisible(bool visible);

    // ==== The start screen's side (LevelLayerStart.cpp) ====
    // Adds the animated title layer over the start logo.
    void ShowTitleUI();
    // Opens the start screen, which loads the game and then offers the start button.
    void ShowLoadUI();
    // Starts the title's animation once loading has finished.
    void ShowTitleAnim();
    // The start button was pressed: the logo and the title go, the map shows.
    void HideBg();

    // The start splash (null when its image is missing).
    eng::Sprite* getLogo() const { return logo_; }
    // How many map pieces the background is made of.
    int getMapPieceCount() const { return mapPieces_; }

private:
    void BuildMap();

    eng::Sprite* logo_ = nullptr;  // child of this layer
    int mapPieces_ = 0;
};
