#include "gameplay/GameControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/Util.h"
#include "engine/Touch.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelLifeCycle.h"
#include "board/BaseDataBoard.h"

namespace {
GameControl* g_instance = nullptr;
const eng::Vec2 kCannonDesign(320, 200);
}  // namespace

GameControl* GameControl::sharedGameControl() {
    if (!g_instance) g_instance = new GameControl();
    return g_instance;
}

void GameControl::ResetForTest() {
    if (g_instance) g_instance->release();
    g_instance = nullptr;
}

bool GameControl::getIsCouldClick() const {
    const LevelLifeCycle* life = LevelLifeCycle::shared();
    return life->Active() ? life->TurnOpen() : isCouldClick_;
}

void GameControl::setIsCouldClick(bool v) {
    isCouldClick_ = v;
    LevelLifeCycle* life = LevelLifeCycle::shared();
    if (!life->Active()) return;
    if (v)
        life->TurnOpened();
    else
        life->TurnClosed();
}

GameControl::GameControl() : gameView_(GameView::sharedGameView()), util_(Util::sharedUtil()) {}

float GameControl::AngleTo(const eng::Vec2& screenPoint) const {
    eng::Vec2 cannon = util_->GetCCPoint(kCannonDesign.x, kCannonDesign.y);
    return util_->GetRotationAngle(cannon, screenPoint);
}

int GameControl::AimMillidegrees(const eng::Vec2& screenPoint) const {
    // Rounded to the nearest thousandth: 12.3456 degrees becomes 12346.
    return static_cast<int>(std::lround(static_cast<double>(AngleTo(screenPoint)) * 1000.0));
}

eng::Vec2 GameControl::AimPoint(int millidegrees) const {
    // The angle helper's own pi, so the point's angle reads back as the aim.
    const double rad = double(millidegrees) / 1000.0 * 3.1415926 / 180.0;
    const eng::Vec2 cannon = util_->GetCCPoint(kCannonDesign.x, kCannonDesign.y);
    const float reach = 600.0f * util_->getScale();
    return {cannon.x + reach * static_cast<float>(std::sin(rad)), cannon.y + reach * static_cast<float>(std::cos(rad))};
}

bool GameControl::FireRecordedShot(int millidegrees) {
    if (!getIsCouldClick() || !BaseDataBoard::sharedBaseDataBoard()->getIsPlayingGame()) return false;
    if (std::abs(millidegrees) > static_cast<int>(kConeLimit * 1000)) return false;
    const eng::Vec2 p = AimPoint(millidegrees);
    gameView_->RotationCannon(float(millidegrees) / 1000.0f);
    touchPoint_ = p;
    aimValid_ = true;
    touchActive_ = true;
    const int before = gameView_->getShotsFired();
    ccTouchEnded(nullptr);
    return gameView_->getShotsFired() > before;
}

// Left and right give the same elevation: 30 and -30 both become 60. The side is known only from
// the target point passed with it.
float GameControl::ElevationFor(float angle) { return angle > 0 ? 90 - angle : 90 + angle; }

void GameControl::AimStraightUp() {
    gameView_->setLineAngale(0);
    // Straight above the cannon, at the height of cell (2, 5).
    eng::Vec2 cell = util_->GetBubbleCCPoint(2, 5);
    gameView_->setLineTouchPoint(eng::Vec2(util_->GetCCPoint(320, 0).x, cell.y));
}

bool GameControl::ccTouchBegan(eng::Touch* touch, void*) {
    BaseDataBoard* data = BaseDataBoard::sharedBaseDataBoard();
    eng::Vec2 p = touch->getLocation();
    if (!getIsCouldClick() || !data->getIsPlayingGame() || p.y > kTopBarY * util_->getScaleY()) {
        touchActive_ = false;
        return false;
    }
    aimValid_ = false;
    float a = AngleTo(p);
    if (a >= -kConeLimit && a <= kConeLimit) {
        gameView_->RotationCannon(a);
        gameView_->CannonHideCanntRotationNotice();
        gameView_->ShowLineDot(p, int(a), true);
        aimValid_ = true;
    } else {
        gameView_->RotationCannon(a < 0 ? -kConeLimit : kConeLimit);
        gameView_->CannonCanntRotationNotice();
        gameView_->HideLineDot();
        AimStraightUp();
    }
    touchPoint_ = p;
    touchActive_ = true;
    return true;
}

void GameControl::ccTouchMoved(eng::Touch* touch, void*) {
    if (!getIsCouldClick() || !BaseDataBoard::sharedBaseDataBoard()->getIsPlayingGame()) return;
    eng::Vec2 p = touch->getLocation();
    // Vertical motion alone never re-aims.
    if (std::fabs(p.x - touchPoint_.x) < kMinHorizontalMove) return;
    touchActive_ = true;
    touchPoint_ = p;
    float a = AngleTo(p);
    if (a > -kConeLimit && a < kConeLimit) {
        gameView_->RotationCannon(a);
        gameView_->CannonHideCanntRotationNotice();
        gameView_->ShowLineDot(p, int(a), false);
        aimValid_ = true;
    } else {
        aimValid_ = false;
        gameView_->HideLineDot();
        AimStraightUp();
        gameView_->CannonCanntRotationNotice();
    }
}

bool GameControl::KeyAim(float angle) {
    if (!getIsCouldClick() || !BaseDataBoard::sharedBaseDataBoard()->getIsPlayingGame()) return false;
    // Half a degree inside the cone: at the limit itself a drag is refused.
    const float limit = kConeLimit - 0.5f;
    angle = std::max(-limit, std::min(limit, angle));
    const float rad = angle * 3.14159265f / 180.0f;
    // A point well up the screen along the aim, as a finger would give.
    const eng::Vec2 p = util_->GetCCPoint(kCannonDesign.x + 600.0f * std::sin(rad), kCannonDesign.y + 600.0f * std::cos(rad));
    gameView_->RotationCannon(angle);
    gameView_->CannonHideCanntRotationNotice();
    gameView_->ShowLineDot(p, int(angle), !touchActive_);
    keyAngle_ = angle;
    touchPoint_ = p;
    aimValid_ = true;
    touchActive_ = true;
    return true;
}

bool GameControl::KeyFire() {
    // An aim already taken is fired as it stands. Otherwise the last key angle is aimed first,
    // which fails while the turn is closed.
    if (!(touchActive_ && aimValid_) && !KeyAim(keyAngle_)) return false;
    ccTouchEnded(nullptr);
    return true;
}

void GameControl::CancelAim() {
    if (!touchActive_) return;
    touchActive_ = false;
    aimValid_ = false;
    gameView_->HideLineDot();
    gameView_->CannonHideCanntRotationNotice();
}

void GameControl::ccTouchEnded(eng::Touch*, void*) {
    if (!touchActive_) return;
    // The turn closed while the finger was down (the cat swapped, the level
    // ended): the finger lifts on nothing.
    if (!getIsCouldClick()) {
        CancelAim();
        return;
    }
    gameView_->HideLineDot();
    gameView_->CannonHideCanntRotationNotice();
    if (aimValid_) {
        // The lift point itself is not used: the shot goes to the last aim taken.
        float a = AngleTo(touchPoint_);
        gameView_->EmissionBubble(touchPoint_, ElevationFor(a));
        aimValid_ = false;
        isCouldClick_ = false;
    } else {
        gameView_->RotationCannon(0);
    }
    touchActive_ = false;
}
