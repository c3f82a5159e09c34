#include "bubbles/RainbowBubble.h"

#include <cmath>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Action.h"

RainbowBubble::RainbowBubble() {
    bubbleType = BubbleType::Rainbow;
    bubbleColor = BubbleColor::Any;
}

RainbowBubble* RainbowBubble::create() {
    auto* b = new RainbowBubble();
    if (b->initWithSpriteFrameName("bubble_rainbow.png")) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

void RainbowBubble::BubbleHited(int& count) {
    // A rainbow already on the board takes the colour of the new shot.
    BaseBubble* shot = BaseDataBoard::sharedBaseDataBoard()->getCurrentReadyBubble();
    if (!shot) return;
    BaseDataBoard::sharedBaseDataBoard()->ChoiceBubble(row, col, count, shot->getbubbleColor());
}

void RainbowBubble::BubbleChoice(int& count, BubbleColor color) {
    if (IsSelect) return;
    IsSelect = true;
    eng::RefArray* around = eng::RefArray::create();
    util->AroundChoice(row, col, around);
    ++count;
    BaseDataBoard::sharedBaseDataBoard()->ChoiceBubble(around, count, color);
}

void RainbowBubble::BubbleEmission(const eng::Vec2& target, float spd) {
    flight.Emit(this, target, spd, true);
    scheduleUpdate();
}

void RainbowBubble::update(float) {
    if (flight.Step(this)) {
        unscheduleUpdate();
        runAction(eng::CallFunc::create([this] { HitedBubble(); }));
    }
}

void RainbowBubble::AdjustBubblePosition(const eng::Vec2& point) {
    int r = 0, c = 0;
    util->GetRowColByPos(static_cast<int>(point.x), static_cast<int>(point.y), r, c);
    setRowCol(r, c);
    BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary()->setObject(this, Key(r, c));
    eng::Vec2 centre = util->GetBubbleCCPoint(r, c);
    if (std::fabs(centre.x - point.x) > 3.0f * util->getScaleX()) IsBigAdjustPoint = true;
}

void RainbowBubble::HitedBubble() { BaseDataBoard::sharedBaseDataBoard()->HitedBubble(); }

void RainbowBubble::HideWasChoiecd(float delay) {
    if (!IsSelect) return;
    IsSelect = false;
    EffecHideUI(delay);
}

void RainbowBubble::BubbleFall() {
    eng::RefPtr<BaseBubble> keep(this);
    MoveToEffectLayer();
    BaseBubble::BubbleFall();
}
