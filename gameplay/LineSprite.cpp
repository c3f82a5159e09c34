/*
 * Turns a touch into a row of dots along the traced path and runs a pulse through them. Dots are
 * made as longer paths need them, kept in dots_, and hidden rather than removed when a path is
 * shorter. Showing a line starts the pulse, which then reschedules itself until HideLineDot stops
 * it.
 */
#include "gameplay/LineSprite.h"

#include "board/PointObject.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Action.h"
#include "gameplay/LineDotSprite.h"
#include "board/BaseDataBoard.h"

namespace {
constexpr float kPulseScale = 1.5f;
constexpr float kPulseStep = 0.2f;
constexpr float kPulseWait = 0.5f;
}  // namespace

LineSprite* LineSprite::create() {
    auto* l = new LineSprite();
    if (l->initWithSpriteFrameName("bubble_default.png")) {
        // The line itself only carries the pulse; its dots live in the batch.
        // Its own picture, a grey bubble at the batch's origin, stays out of sight.
        l->setVisible(false);
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LineSprite::~LineSprite() {
    // Balances the retain taken as each dot was made, which keeps the pointers in dots_ valid even
    // if the batch goes first.
    for (LineDotSprite* d : dots_) d->release();
}

void LineSprite::ShowLineDot(const eng::Vec2& origin, const eng::Vec2& touchPoint, float angle, bool recolour,
                             eng::Node* batch) {
    BaseDataBoard* data = BaseDataBoard::sharedBaseDataBoard();
    if (!data->getIsPlayingGame()) return;
    BaseBubble* cannon = data->getCurrentReadyBubble();
    int color = cannon ? int(cannon->getbubbleColor()) : 0;
    // Comes before the check for a ready bubble, so with an empty cannon the existing dots still
    // get colour 0 and stay where they are.
    if (recolour) {
        for (LineDotSprite* d : dots_) d->SetDotColor(color);
    }
    if (!cannon) return;
    std::vector<eng::Vec2> points;
    if (eng::RefArray* traced = Util::sharedUtil()->GetLinePoint(touchPoint - origin, cannon->getPosition(), angle)) {
        for (eng::Ref* r : *traced) points.push_back(static_cast<PointObject*>(r)->getPoint());
    }
    if (points.empty()) return;
    float scale = Util::sharedUtil()->getScale();
    // With 5 dots and a path of 8 points three more are made; a later path of 6 points hides the
    // last two.
    while (dots_.size() < points.size() && batch) {
        LineDotSprite* dot = LineDotSprite::create(color);
        if (!dot) break;
        dot->retain();
        dot->setScale(scale);
        batch->addChild(dot);
        dots_.push_back(dot);
    }
    ShowLineDot(points);
    visibleCount_ = int(points.size());
    if (!isAnimating_) {
        isAnimating_ = true;
        ShowLineDotAnim(this, 0);
    }
}

void LineSprite::ShowLineDot(const std::vector<eng::Vec2>& points) {
    for (size_t i = 0; i < dots_.size(); ++i) {
        if (i < points.size()) {
            dots_[i]->setVisible(true);
            dots_[i]->setPosition(points[i]);
        } else {
            dots_[i]->setVisible(false);
        }
    }
}

void LineSprite::HideLineDot() {
    float scale = Util::sharedUtil()->getScale();
    for (LineDotSprite* d : dots_) {
        d->stopAllActions();
        d->setVisible(false);
        d->setScale(scale);
    }
    isAnimating_ = false;
    stopAllActions();
}

void LineSprite::ShowLineDotAnim(eng::Node*, int index) {
    // The line may have shrunk since this step was scheduled: step 7 on a line now 5 dots long
    // starts again at 0.
    if (index >= visibleCount_) index = 0;
    float scale = Util::sharedUtil()->getScale();
    if (index < int(dots_.size())) {
        LineDotSprite* dot = dots_[size_t(index)];
        dot->stopAllActions();
        dot->runAction(eng::Sequence::create(eng::ScaleTo::create(kPulseStep, scale * kPulseScale),
                                             eng::ScaleTo::create(kPulseStep, scale)));
    }
    // The wait runs on the line itself, not on a dot, so the line's own stopAllActions in
    // HideLineDot ends the chain.
    int next = index + 1;
    runAction(eng::Sequence::create(eng::DelayTime::create(kPulseWait),
                                    eng::CallFunc::create([this, next] { ShowLineDotAnim(this, next); })));
}
