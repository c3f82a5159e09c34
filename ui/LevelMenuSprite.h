#pragma once
// The settings corner of the map: a gear button at the bottom right that
// slides a panel with the music and sound switches in from the right edge.
#include "engine/Sprite.h"

namespace eng {
struct Touch;
class Menu;
}  // namespace eng
class MyMenuItemSprite;
class Util;

class LevelMenuSprite : public eng::Sprite {
public:
    static constexpr int kMusicTag = 1, kSoundTag = 2, kSetupTag = 4;
    static constexpr float kSlideSeconds = 0.3f;

    static LevelMenuSprite* create();
    bool init() override;
    void InitUI();

    // Opens the panel when closed, closes it when open; ignored while it slides.
    void ShowControl();
    // Closes the panel if it is open.
    void ClosedLevelMenu();
    // The switches' images follow the stored settings.
    void ChangeMusic();
    void ChangeSound();
    // The touch is on the panel or on the gear.
    bool IsClickButton(eng::Touch* touch) const;
    void BtnCallback(eng::Ref* sender);
    // x measured from the right edge of the screen, y from the bottom, in design points.
    eng::Vec2 GetCCPoint(float x, float y) const;

    bool isOpen() const { return open_; }
    bool isMoving() const { return moving_; }
    eng::Sprite* getPanel() const { return panel_; }
    MyMenuItemSprite* getMusicButton() const { return music_; }
    MyMenuItemSprite* getSoundButton() const { return sound_; }
    MyMenuItemSprite* getSetupButton() const { return setup_; }

private:
    void Slide(const eng::Vec2& to);

    Util* util_ = nullptr;
    eng::Sprite* panel_ = nullptr;       // child
    MyMenuItemSprite* music_ = nullptr;  // in the panel's menu
    MyMenuItemSprite* sound_ = nullptr;
    MyMenuItemSprite* setup_ = nullptr;  // in this node's menu
    bool open_ = false;
    bool moving_ = false;
};
