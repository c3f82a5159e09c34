#pragma once
// The level map: the one screen that stays for the life of the game. A tiled
// world map scrolls vertically under the finger, with a button per level,
// clouds closing off groups of levels until they are opened, a jumping marker
// over the level reached, the lives bar, the settings corner and the help and
// daily reward buttons. The start screen, the game screen and every dialog are
// shown on top of it.
#include <cstdint>

#include "engine/Containers.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "ui/BaseLayer.h"

namespace eng {
class Action;
class Layer;
class MenuItemSprite;
class TMXTiledMap;
struct Touch;
}  // namespace eng
class LevelItem;
class LevelLockItem;
class LevelMenuSprite;
class MyMenu;
class MyMenuItemSprite;

class LevelLayer : public BaseLayer {
public:
    static constexpr int kGateCount = 4;
    static constexpr int kLevelItemTag = 1, kMarkerTag = 2, kCloudTag = 3;
    static constexpr int kHelpTag = 0, kLoginRewardTag = 5;
    static constexpr int64_t kFlickMillis = 299;
    static constexpr const char* kMapFile = "map/level.tmx";

    static LevelLayer* create();
    ~LevelLayer() override;
    bool init() override;
    void initFiled() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void keyBackClicked() override;

    // Builds the map, its buttons, the lives bar and the settings panel
    // (the start screen calls it while loading).
    void CreateUI();
    // Shows or hides the map with everything on it. The map's pictures are
    // let go while it is hidden under a level and decoded again before it shows.
    void UpdateMapItemVisible(bool visible);
    // Lets the map's pictures go while a level covers the map; they are
    // decoded again before the map shows (UpdateMapItemVisible, update).
    void ReleaseMapPictures();
    // Whether the map's pictures are decoded (tests).
    bool HasMapPictures() const;
    // The start dialog or the game screen shown over the map brings back the
    // pictures of the level's screen and dialogs (let go while the map is left
    // alone, see update) first.
    void ShowDialog() override;
    // A map y clamped so the map always covers the window.
    float GetInMapAndScreen(float y) const;
    // The once-a-second tick of the lives countdown.
    void Timer(float dt);
    // Every frame: level buttons scrolled well off the window are not drawn,
    // and a map shown without its pictures gets them back.
    void update(float dt) override;

    // ==== The start screen's side (LevelLayerStart.cpp) ====
    // Adds the animated title layer over the start logo.
    void ShowTitleUI();
    // Opens the start screen, which loads the game and then offers the start button.
    void ShowLoadUI();
    // Starts the title's animation once loading has finished.
    void ShowTitleAnim();
    // The start button was pressed: the logo and the title go, the map shows.
    void HideBg();

    // ==== Notifications and buttons ====
    void StartGame(eng::Ref* obj);
    void RePlayGame(eng::Ref* obj);
    void UpdateLevelItem(eng::Ref* obj);
    void EnterNextLevel(eng::Ref* obj);
    void UnlockNewLevel(eng::Ref* obj);
    void LevelItemCallback(eng::Ref* sender);
    void LevelLockCallback(eng::Ref* sender);
    void BtnCallback(eng::Ref* sender);
    void HealthClickCallback(eng::Ref* sender);

    // The start splash (null when its image is missing).
    eng::Sprite* getLogo() const { return logo_; }
    eng::TMXTiledMap* getTiledMap() const { return map_.get(); }
    MyMenu* getLevelMenu() const { return levelMenu_; }
    LevelItem* getLevelItem(int level) const;
    int getLevelItemCount() const;
    // Gate 1 to 4, null when it is open (or not on the map).
    LevelLockItem* getGateItem(int gate) const;
    MyMenuItemSprite* getMarker() const { return marker_; }
    eng::MenuItemSprite* getCloud() const { return cloud_; }
    LevelMenuSprite* getSettings() const { return settings_; }
    int getFrontierLevel() const { return frontierLevel_; }
    int getLastLevel() const { return lastLevel_; }
    bool isBusy() const { return busy_; }
    // The marker walks, or a gate opens: taps and the back key wait for it.
    bool IsMovingOnItsOwn() const;
    int getOpeningGate() const { return openingGate_; }
    eng::Action* getScrollAction() const { return scrollAction_.get(); }

private:
    // The files of the map's pictures.
    std::vector<std::string> MapPictures() const;
    void RestoreMapPictures();
    // The files of the pictures only a level and the dialogs before and in it
    // show, among those loaded.
    std::vector<std::string> LevelPictures() const;
    void CreateLevelItem();
    void CreateHealth();
    void LoadMapObjects();
    void CenterOn(const eng::Vec2& itemPosition);
    void EnterNextLevel();
    void StartGame();
    void StopScroll();

    eng::Sprite* logo_ = nullptr;        // child of this layer
    eng::RefPtr<eng::TMXTiledMap> map_;  // child of this layer, kept when removed
    MyMenu* levelMenu_ = nullptr;        // child of the map
    eng::RefPtr<eng::IntDictionary> levelItems_;
    MyMenuItemSprite* marker_ = nullptr;  // child of the level menu
    eng::MenuItemSprite* cloud_ = nullptr;
    LevelLockItem* gates_[kGateCount + 1] = {};
    LevelMenuSprite* settings_ = nullptr;
    int frontierLevel_ = 0;
    int lastLevel_ = 0;  // the last level the configuration ships; the cloud stands beside it
    bool busy_ = false;
    int openingGate_ = 0;
    eng::Vec2 touchStart_;
    int64_t touchStartTime_ = 0;
    eng::RefPtr<eng::Action> scrollAction_;
    bool built_ = false;
    bool levelUnderway_ = false;  // a level has been played over the hidden map since it was hidden
    float culledAtY_ = 1;  // the map y the buttons' visibility was last set for (1: never)
    float aloneFor_ = 0;   // seconds the map has been shown with no dialog over it
    bool levelPicturesLetGo_ = false;
};
