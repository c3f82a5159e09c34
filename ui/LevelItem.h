#pragma once
// One level's button on the map: a stepping stone with up to three stars over
// it and its number on a plate below. Passed and current levels are bright
// and answer taps; locked ones are grey.
#include "engine/Menu.h"
#include "engine/Sprite.h"

class NumberSprite;

enum LevelStatus { kLevelLocked = 0, kLevelPassed = 1, kLevelCurrent = 2 };

class LevelItem : public eng::MenuItemSprite {
public:
    static LevelItem* create();
    bool init() override;

    // Shows the level as locked, passed or current with its stars and number.
    void SetLevelStatus(int status, int stars, int level);
    // Keeps the number, changes the status and the stars.
    void SetLevelStatus(int status, int stars);
    // Lights stars 1..stars (1 to 3); 0 or fewer leaves the stars as they are.
    void UpdateStar(int stars);
    bool Clickable() const { return status_ == kLevelPassed || status_ == kLevelCurrent; }
    void ShowCurrentAnim() {}
    void CancelCurrentAnim() { stopAllActions(); }

    int getLevel() const { return level_; }
    int getStatus() const { return status_; }
    // Lit stars shown (0 to 3).
    int getShownStars() const;
    // The number as drawn in the passed style or the locked one (null until first shown).
    NumberSprite* getPassNumber() const { return passNumber_; }
    NumberSprite* getLockNumber() const { return lockNumber_; }
    eng::Sprite* getNumberBackground() const { return numberBg_; }

private:
    void CreateUI();
    NumberSprite* MakeNumber(const char* format);

    int level_ = 0;
    int status_ = kLevelLocked;
    int litStars_ = 0;
    eng::Sprite* stars_[3] = {nullptr, nullptr, nullptr};  // children
    eng::Sprite* numberBg_ = nullptr;
    NumberSprite* passNumber_ = nullptr;
    NumberSprite* lockNumber_ = nullptr;
};
