/*
 * Assembles a map button from a stone, three stars, a plate and a number, and redraws them as the
 * level's status changes. init makes the stone and the star backgrounds; the plate and number
 * appear with the first three-argument SetLevelStatus, so that call has to come before the shorter
 * one. Children whose frames are missing stay null and are skipped.
 */
#include "ui/LevelItem.h"

#include <cstdio>
#include <string>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "gameplay/NumberSprite.h"

namespace {
constexpr int kStarZ = 2, kNumberBgZ = 10, kNumberZ = 12;
constexpr float kNumberBgTop = 13;

// More digits get a smaller scale: level 7 is drawn at 1, 42 at 0.8 and 120 at 0.7.
float NumberScale(int level) { return level >= 100 ? 0.7f : level >= 10 ? 0.8f : 1.0f; }
}  // namespace

LevelItem* LevelItem::create() { return eng::CreateWithInit<LevelItem>(); }

bool LevelItem::init() {
    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName("level_normal_score.png");
    // Without the sheet the item still exists (and logs), so the map keeps its
    // layout and a missing frame never takes the game down.
    if (!normal) eng::Log("level item: frame level_normal_score.png is missing");
    if (!initWithNormalSprite(normal, nullptr, nullptr, nullptr)) return false;
    // Has to come before CreateUI, which centres the stars by the content size.
    if (!normal) setContentSize(eng::Size(84, 84));
    CreateUI();
    return true;
}

void LevelItem::CreateUI() {
    const eng::Size& s = getContentSize();
    for (int k = 0; k < 3; ++k) {
        char name[48];
        std::snprintf(name, sizeof name, "level_star_background_%d.png", k + 1);
        stars_[k] = eng::Sprite::createWithSpriteFrameName(name);
        if (!stars_[k]) continue;
        stars_[k]->setPosition(s.width / 2, s.height / 2);
        addChild(stars_[k], kStarZ);
    }
}

NumberSprite* LevelItem::MakeNumber(const char* format) {
    NumberSprite* n = NumberSprite::create(format, 1);
    if (!n) return nullptr;
    // Reads level_, so SetLevelStatus stores the new level before it calls this.
    n->SetScale(NumberScale(level_));
    n->SetPoinsition(eng::Vec2(getContentSize().width / 2, 0));
    addChild(n, kNumberZ);
    return n;
}

void LevelItem::SetLevelStatus(int status, int stars, int level) {
    level_ = level;
    status_ = status;
    // The keyboard's focus starts on the level the player is at.
    setFocusPreferred(status == kLevelCurrent);
    const std::string text = std::to_string(level);
    const bool open = status == kLevelPassed || status == kLevelCurrent;
    const eng::Size& s = getContentSize();
    if (open) {
        if (eng::Sprite* image = eng::Sprite::createWithSpriteFrameName("level_pass_score.png")) setNormalImage(image);
        UpdateStar(stars);
    }
    const char* bgFrame = open ? "level_num_bg.png" : "level_num_bg2.png";
    if (!numberBg_) {
        numberBg_ = eng::Sprite::createWithSpriteFrameName(bgFrame);
        if (numberBg_) addChild(numberBg_, kNumberBgZ);
    } else {
        numberBg_->setSpriteFrameByName(bgFrame);
    }
    if (numberBg_) {
        numberBg_->setAnchorPoint(eng::Vec2(0.5f, 1));
        numberBg_->setPosition(s.width / 2, kNumberBgTop);
    }
    // A reference, so a number made below lands in the member itself. Each style keeps its own
    // NumberSprite, created when first needed with that style's digit frames; the other is hidden,
    // not removed.
    NumberSprite*& shown = open ? passNumber_ : lockNumber_;
    NumberSprite* hidden = open ? lockNumber_ : passNumber_;
    if (!shown) shown = MakeNumber(open ? "level_pass_num_%d.png" : "level_nopass_num_%d.png");
    if (shown) {
        // An existing number may be given a level with more digits, so its scale is set again.
        shown->SetScale(NumberScale(level));
        shown->SetString(text);
        shown->setVisible(true);
    }
    if (hidden) hidden->setVisible(false);
}

// Redraws neither stone, plate nor number. That suits a current level turning passed, as both
// statuses look alike.
void LevelItem::SetLevelStatus(int status, int stars) {
    status_ = status;
    UpdateStar(stars);
}

void LevelItem::UpdateStar(int stars) {
    if (stars <= 0) return;
    if (stars > 3) stars = 3;
    // Hiding all three first lets the count go down as well: from 3 to 1, stars 2 and 3 vanish.
    // Unlit backgrounds disappear too once a star is lit.
    for (eng::Sprite* s : stars_)
        if (s) s->setVisible(false);
    for (int k = 0; k < stars; ++k) {
        if (!stars_[k]) continue;
        char name[32];
        std::snprintf(name, sizeof name, "level_star_%d.png", k + 1);
        stars_[k]->setSpriteFrameByName(name);
        stars_[k]->setVisible(true);
    }
    litStars_ = stars;
}

int LevelItem::getShownStars() const { return litStars_; }
