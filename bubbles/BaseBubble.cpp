/*
 * Carries out what the board rules decide for a bubble: joining a group, bursting, falling,
 * scoring and showing its effects. A burst frees the board cell first, plays its delay and shrink,
 * and only then reaches BurstEffect and HideUI. Matching passes back and forth with BaseDataBoard,
 * which gets this bubble's cell or its neighbours to continue from. The row and col fields form
 * the dictionary key, so a bubble must give up its entry before they are reset.
 */
#include "bubbles/BaseBubble.h"

#include <cmath>
#include <cstdio>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrame.h"
#include "gameplay/BubbleScoreSprite.h"
#include "gameplay/Box2dUtil.h"
#include "media/AudioEffectManager.h"
#include "bubbles/ColourBlindSymbol.h"

namespace {
// Light enough that the colour under a curse still reads.
constexpr unsigned char kCurseOverlayOpacity = 120;
}  // namespace

BaseBubble::BaseBubble() : util(Util::sharedUtil()) {}

BaseBubble::~BaseBubble() {
    if (scoreSprite) scoreSprite->release();
}

BaseBubble* BaseBubble::create(const std::string& frame) { return Created(new BaseBubble(), frame.c_str()); }

// Harmless to repeat, which the burst path relies on: EffecHideUI calls it early and HideUI calls
// it again later. Row 2, column 3 gives key 25, while the range check stops an unplaced bubble at
// (-1, -1) from looking up key -12.
void BaseBubble::RemoveFromBoard() {
    eng::IntDictionary* dict = BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary();
    // Only this bubble's own entry: a shot may already have taken the key over.
    if (dict && row >= 0 && col >= 0 && dict->objectForKey(Key(row, col)) == this) dict->removeObjectForKey(Key(row, col));
}

void BaseBubble::MoveToEffectLayer() {
    if (!effectLayer) return;
    // The parent may hold the last reference, so this one keeps the bubble alive between the two
    // layers.
    eng::RefPtr<BaseBubble> keep(this);
    eng::Vec2 offset = pageLayer ? pageLayer->getPosition() : eng::Vec2();
    if (getParent()) removeFromParentAndCleanup(false);
    effectLayer->addChild(this, 10);
    // Only the page layer's position is made up for: with that layer at (0, -120), a bubble at
    // (100, 500) moves to (100, 380).
    setPosition(getPosition() + offset);
}

void BaseBubble::HideUI() {
    eng::RefPtr<BaseBubble> keep(this);
    RemoveFromBoard();
    setVisible(false);
    if (getParent()) removeFromParentAndCleanup(true);
}

void BaseBubble::BurstEffect() {
    eng::RefPtr<BaseBubble> keep(this);
    if (pageLayer) {
        if (auto* particle = eng::ParticleSystemQuad::create("particle/flower_glow.plist")) {
            // The particle hangs on the page layer, not on the bubble, so it can play on after
            // HideUI takes the bubble away.
            particle->setPosition(getPosition());
            particle->setScale(util->getScale());
            particle->setAutoRemoveOnFinish(true);
            pageLayer->addChild(particle, 10);
        }
    }
    HideUI();
}

void BaseBubble::EffecHideUI(float delay) {
    // The cell is freed before the delay, so the board already counts it as empty during the
    // animation. A delay of 0.2 bursts after 0.35 seconds.
    RemoveFromBoard();
    runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                    eng::ScaleTo::create(0.15f, util->getScaleX() * 0.8f),
                                    eng::CallFunc::create([this] { BurstEffect(); })));
}

void BaseBubble::HideWasChoiecd(float delay) { EffecHideUI(delay); }

void BaseBubble::BubbleCheckFall() {
    if (!IsWillFall) return;
    // Cleared before the neighbours are handed on, so a search that comes back here stops at the
    // check above instead of circling.
    IsWillFall = false;
    eng::RefArray* around = eng::RefArray::create();
    util->AroundChoice(row, col, around);
    BaseDataBoard::sharedBaseDataBoard()->CheckFullBubble(around);
}

void BaseBubble::BubbleFall() {
    eng::RefPtr<BaseBubble> keep(this);
    RemoveFromBoard();
    // Must follow RemoveFromBoard, which needs the old address to find the entry.
    row = -1;
    col = -1;
    // Two draws in this order: the upward push, then the outward one.
    float a = 20.0f + static_cast<float>(Util::getRandomNumberNoSrand(10));
    // Separate statements fix the order of the draws, which call arguments would not, so a seed
    // repeats the same fall. Each value lies between 20 and 29.
    float b = 20.0f + static_cast<float>(Util::getRandomNumberNoSrand(10));
    if (getPositionX() < util->getSize().width * 0.5f) a = -a;
    setTag(kFallingTag);
    Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(this, a, b);
}

// The flood gets this bubble's colour, not the shot's, so a rainbow shot takes on the colour of
// whichever bubble it touches.
void BaseBubble::StartGroupIfShotMatches(int& count) {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    BaseBubble* shot = board->getCurrentReadyBubble();
    if (!shot) return;
    if (bubbleColor == shot->getbubbleColor() || shot->getbubbleType() == BubbleType::Rainbow)
        board->ChoiceBubble(row, col, count, bubbleColor);
}

void BaseBubble::JoinGroup(int& count, BubbleColor passOn) {
    // Marked and counted before the neighbours are asked, so they see this bubble as already
    // taken.
    IsSelect = true;
    eng::RefArray* around = eng::RefArray::create();
    util->AroundChoice(row, col, around);
    ++count;
    BaseDataBoard::sharedBaseDataBoard()->ChoiceBubble(around, count, passOn);
}

void BaseBubble::FallFromPage() {
    eng::RefPtr<BaseBubble> keep(this);
    MoveToEffectLayer();
    // Named explicitly to bypass the virtual call: an override such as BlastBubble's calls
    // FallFromPage itself and would recurse forever. The layer change comes first so that the
    // physics body starts from the final position.
    BaseBubble::BubbleFall();
}

void BaseBubble::SetLayer(eng::Node* page, eng::Node* effect) {
    pageLayer = page;
    effectLayer = effect;
    // A repeated call drops the old label and its reference before making a new one; the
    // destructor releases the last.
    if (scoreSprite) {
        scoreSprite->removeFromParentAndCleanup(true);
        scoreSprite->release();
        scoreSprite = nullptr;
    }
    scoreSprite = BubbleScoreSprite::create("");
    if (!scoreSprite) return;
    scoreSprite->retain();
    scoreSprite->setScale(util->getScale());
    scoreSprite->setVisible(false);
    if (pageLayer) pageLayer->addChild(scoreSprite, 10);
}

void BaseBubble::ShowScoreSprite(float score) {
    if (!scoreSprite) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", score);
    scoreSprite->setPosition(getPosition());
    scoreSprite->setVisible(true);
    scoreSprite->setString(buf);
    scoreSprite->ShowScore();
}

void BaseBubble::DoMultiple() {
    ++multipleCount;
    // Strikes one to four each replace the badge and play the next sound in sequence; from the
    // fifth on, the fourth badge stays and only the last sound plays.
    if (multipleCount > 4) {
        AudioEffectManager::instance()->PlayAudioEffect(kSoundMultipleLast);
        return;
    }
    if (multipleSprite) multipleSprite->removeFromParentAndCleanup(true);
    multipleSprite = nullptr;
    char name[40];
    std::snprintf(name, sizeof name, "bubble_mulitple_%d.png", multipleCount);
    multipleSprite = AddCentredChild(this, name);
    AudioEffectManager::instance()->PlayAudioEffect(kSoundMultipleFirst + multipleCount - 1);
}

// Each level doubles on its own count: 10 points on level 2 add 10, then 20, then 40, while level
// 1 still starts at 10. Nothing is added once multipleCount passes 4, so the order of this call
// and DoMultiple matters.
void BaseBubble::SetAllScore(int level, int points) {
    if (level < 1 || level > 3 || multipleCount > 4) return;
    int& n = bumperHitCounts[level - 1];
    Score += static_cast<float>(points) * std::ldexp(1.0f, n);
    ++n;
}

void BaseBubble::DoCurse() {
    auto* overlay = AddCentredChild(this, "bubble_curse.png");
    if (!overlay) return;
    curseSprite = overlay;
    // The curse shows on every bubble, but the colours under it (and their
    // colour-blind symbols, lifted over it) must still be told apart.
    overlay->setOpacity(kCurseOverlayOpacity);
    if (eng::Node* symbol = getChildByTag(ColourBlindSymbol::kTag)) reorderChild(symbol, 1);
}

void BaseBubble::RelieveCurse() {
    // Hidden but still a child, so curseSprite stays valid.
    if (curseSprite) curseSprite->setVisible(false);
}

void BaseBubble::ShakeBubble(float d) {
    eng::Vec2 p = getPosition();
    shakeOrigin = p;
    float s = util->getScaleX();
    float first, second;
    if (p.x < util->getSize().width * 0.5f * s) {
        first = p.x - 8 * s;
        second = p.x + 5 * s;
    } else {
        first = p.x + 8 * s;
        second = p.x - 5 * s;
    }
    // The last move returns to the position saved at the start, so a shake that runs to its end
    // leaves no drift.
    runAction(eng::Sequence::create(eng::MoveTo::create(d, eng::Vec2(first, p.y + 8 * s)),
                                    eng::MoveTo::create(d, eng::Vec2(second, p.y - 5 * s)),
                                    eng::MoveTo::create(0.1f, p)));
}

void BaseBubble::ShowThunderHideEffect(float delay) {
    RemoveFromBoard();
    if (auto* overlay = AddCentredChild(this, "bubble_thunder_overlay_01.png")) {
        overlay->runAction(eng::Sequence::create(eng::DelayTime::create(delay), CachedAnimate("thunder_bubble_effect2")));
    }
    // Runs on the bubble itself, so it bursts even when the overlay frame is missing. Shrinking
    // begins 0.3 seconds after the overlay's animation starts.
    runAction(eng::Sequence::create(eng::DelayTime::create(delay + 0.3f),
                                    eng::ScaleTo::create(0.15f, util->getScaleX() * 0.8f),
                                    eng::CallFunc::create([this] { BurstEffect(); })));
}
