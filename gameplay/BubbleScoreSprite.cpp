/*
 * Shows a points label in one of two ways, each lasting 0.7 seconds and ending in its own hide
 * step. ShowScore leaves the label attached for another use, while ShowFallScore takes it off its
 * parent for good.
 */
#include "gameplay/BubbleScoreSprite.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Log.h"

namespace {
constexpr float kWidth = 150;
constexpr float kFade = 0.2f;
constexpr float kHold = 0.3f;
constexpr float kRise = 30;
constexpr float kRiseTime = 0.2f;
constexpr float kFallHold = 0.5f;
}  // namespace

BubbleScoreSprite* BubbleScoreSprite::create(const std::string& text) {
    auto* s = new BubbleScoreSprite();
    float width = kWidth * Util::sharedUtil()->getScale();
    if (s->initWithString(text, "fnt/bubbleScore.fnt", width, eng::TextAlignment::Center)) {
        s->autorelease();
        return s;
    }
    eng::Log("BubbleScoreSprite: font fnt/bubbleScore.fnt unavailable, no score label");
    // Not yet autoreleased on this path, so it is deleted by hand; callers must handle null.
    delete s;
    return nullptr;
}

void BubbleScoreSprite::ShowScore() {
    // A bubble's label is reused for every burst, so start from a clean slate.
    stopAllActions();
    // A hide step left from an earlier run would otherwise cut this one short.
    setVisible(true);
    setOpacity(0);
    runAction(eng::Sequence::create(eng::FadeIn::create(kFade), eng::DelayTime::create(kHold),
                                    eng::FadeOut::create(kFade), eng::CallFunc::create([this] { HideUI2(); })));
}

void BubbleScoreSprite::ShowFallScore() {
    setVisible(true);
    float rise = kRise * Util::sharedUtil()->getScaleY();
    // Runs alongside the sequence below: the rise ends at 0.2 s, the fade starts at 0.5 s.
    runAction(eng::MoveBy::create(kRiseTime, eng::Vec2(0, rise)));
    runAction(eng::Sequence::create(eng::DelayTime::create(kFallHold), eng::FadeOut::create(kFade),
                                    eng::CallFunc::create([this] { HideUI(); })));
}

void BubbleScoreSprite::HideUI() {
    setVisible(false);
    removeFromParentAndCleanup(true);
}

void BubbleScoreSprite::HideUI2() { setVisible(false); }
