#pragma once
// The end of a level. Passed: the stars light one by one, the score, the
// coins, the life given back and (on a first three-star result) a diamond,
// then the card-flip reward; next and replay. Failed: the reason and replay.
// Either button closes the game screen and tells the level map what next.
#include "engine/Sprite.h"
#include "ui/TwoLayerDialog.h"

namespace eng {
class LabelBMFont;
class LabelTTF;
class Layer;
}  // namespace eng
class MyMenuItemSprite;
class ResultStarSprite;

enum GameResultRewardType { kRewardCoin = 0, kRewardLife = 1, kRewardDiamond = 2 };

// One reward of the passed view: its icon on a round tile, the count below.
class GameResultRewardSprite : public eng::Sprite {
public:
    static GameResultRewardSprite* create(int type);
    bool InitData(int type);
    void UpdateResultCount(int n);
    eng::LabelTTF* getCountLabel() const { return countLabel_; }
    int getType() const { return type_; }

private:
    eng::LabelTTF* countLabel_ = nullptr;
    int type_ = kRewardCoin;
};

class GameResultDialog : public TwoLayerDialog {
public:
    enum ButtonTag { kClose = 0, kReplay = 1, kNext = 2 };

    static GameResultDialog* create();
    ~GameResultDialog() override;
    bool init() override;
    void keyBackClicked() override;
    void InitFiled() override;

    // Takes over a finished level: judges it, records it, pays it, shows it.
    void SetShowData();
    // The failed view after the player declined to relieve a curse.
    void SetShowFailedData();
    // Shows the pass and what StorePass stored of it.
    void SetPassUI(int score, int stars);
    void SetFailedUI();
    void ShowFlopReward();
    void HideSmalleStar();
    void BtClickCallback(eng::Ref* sender);

    // Coins for a pass with `stars`: the frontier table when the pass moves the
    // frontier, else the replay table while the level has fewer than four passes.
    static int CoinsForPass(int stars, bool movesFrontier, int passCount);
    // Seconds before the card-flip reward for `stars`.
    static float FlopRewardWait(int stars);

    int getLevel() const { return level_; }
    bool getPassed() const { return passed_; }
    bool getHasNextLevel() const { return hasNextLevel_; }
    bool getButtonsEnabled() const { return buttonsEnabled_; }
    bool getPassStored() const { return passStored_; }
    int getCoinsWon() const { return coinsWon_; }
    int getDiamondsWon() const { return diamondsWon_; }
    int getStarsWon() const { return starsWon_; }
    eng::Layer* getPassLayer() const { return passLayer_; }
    eng::Layer* getFailedLayer() const { return failedLayer_; }
    ResultStarSprite* getStar(int i) const { return i >= 0 && i < 3 ? stars_[i] : nullptr; }
    eng::LabelBMFont* getScoreLabel() const { return scoreLabel_; }
    eng::LabelBMFont* getFailureLabel() const { return failureLabel_; }
    GameResultRewardSprite* getReward(int type) const;
    MyMenuItemSprite* getButton(int tag) const;

private:
    eng::Vec2 PanelPoint(float x, float y) const;
    void CreatePassLayer();
    void CreateFailedLayer();
    void LayOutRewards();
    // Writes the pass with its coins and life in one go; what was refused is
    // neither shown as won nor kept in memory.
    void StorePass(int stars);
    void ReportLevel(bool finished) const;

    MyMenuItemSprite* close_ = nullptr;  // children of the menu
    MyMenuItemSprite* next_ = nullptr;
    MyMenuItemSprite* replay_ = nullptr;
    bool hasNextLevel_ = false;
    eng::Layer* passLayer_ = nullptr;  // children of the content layer
    ResultStarSprite* stars_[3] = {};
    eng::LabelBMFont* scoreLabel_ = nullptr;
    eng::LabelTTF* scoreCaption_ = nullptr;
    GameResultRewardSprite* rewards_[3] = {};
    eng::Layer* failedLayer_ = nullptr;
    eng::LabelBMFont* failureLabel_ = nullptr;
    eng::Sprite* cat_ = nullptr;
    int level_ = 0;
    bool passed_ = false;
    bool buttonsEnabled_ = false;
    int coinsWon_ = 0;
    int diamondsWon_ = 0;
    int starsWon_ = 0;
    bool passStored_ = false;  // the pass, its coins and its life reached the save
};
