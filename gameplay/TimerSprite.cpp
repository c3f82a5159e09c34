#include "gameplay/TimerSprite.h"

#include <cstdio>

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "gameplay/GameView.h"

namespace {
const char* const kTickKey = "TimerSprite.TimeCallback";

std::string SecondsText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", seconds);
    return text;
}
}  // namespace

TimerSprite* TimerSprite::create() {
    auto* t = new TimerSprite();
    if (t->initWithSpriteFrameName("timer_backgournd.png") && t->InitData()) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TimerSprite::InitData() {
    setVisible(false);
    label_ = eng::LabelBMFont::create("", "fnt/game_number.fnt", 0, eng::TextAlignment::Center);
    if (label_) {
        const eng::Size& s = getContentSize();
        label_->setPosition(eng::Vec2(s.width / 2, s.height / 2));
        // The badge is drawn small over the board's lowest rows; its digits
        // a little larger than the face, so the time reads at a glance.
        label_->setScale(kDigitsScale);
        addChild(label_);
    } else {
        // The countdown still runs and ends the level; only its number is missing.
        eng::Log("TimerSprite: font fnt/game_number.fnt unavailable, countdown shown without digits");
    }
    return true;
}

void TimerSprite::StartTime() {
    setVisible(true);
    seconds_ = kStartSeconds;
    if (label_) label_->setString(SecondsText(seconds_));
    schedule([this](float dt) { TimeCallback(dt); }, kTickKey, 1.0f);
}

void TimerSprite::TimeCallback(float) {
    // The count goes first and is tested after: from 60, the 60th tick shows 0 and the 61st ends
    // the level.
    --seconds_;
    if (seconds_ < 0) {
        // Time is up: the label keeps its last number (0), never a negative one.
        StopTime();
        if (GameView* view = GameView::sharedGameView()) view->ShowGameResultDialog();
        return;
    }
    if (label_) label_->setString(SecondsText(seconds_));
}

void TimerSprite::AddTime() {
    // The label is left to the next tick: at 20 the count becomes 25, and the next number shown is
    // 24.
    seconds_ += kAddSeconds;
    if (auto* hole = eng::ParticleSystem::create("particle/time_back_hole.plist")) {
        const eng::Size& s = getContentSize();
        hole->setPosition(eng::Vec2(s.width / 2, s.height / 2));
        hole->setAutoRemoveOnFinish(true);
        addChild(hole);
    }
}

void TimerSprite::StopTime() {
    // The count is not reset here, so it reads -1 after time has run out, until StartTime sets it
    // again.
    unschedule(kTickKey);
    setVisible(false);
}

bool TimerSprite::isRunning() const { return isScheduled(kTickKey); }

void TimerSprite::SetOverBubbles(bool over) {
    overBubbles_ = over;
    // The face and the digits fade apart: the face does not cascade to its children.
    setOpacity(over ? kFaceOverBubblesOpacity : kFaceOpacity);
    if (label_) label_->setOpacity(over ? kDigitsOverBubblesOpacity : 255);
}
