#include "ui/TwoLayerDialog.h"

#include "app/KTPlayUtil.h"
#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "media/DataModel.h"
#include "ui/NotificationNames.h"

namespace {
constexpr float kRaise = 90;  // the whole panel sits this much (times ScaleY) above centre
constexpr float kSlideTime = 0.2f;
constexpr const char* kPanelSheet = "game/dialog.plist";

eng::Sprite* PanelSprite(const char* frame) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    if (!s) eng::Log("TwoLayerDialog: sprite frame %s is missing; the panel is drawn without it", frame);
    return s;
}
}  // namespace

TwoLayerDialog::~TwoLayerDialog() {
    if (!observing_) return;
    // The observers live as long as the dialog; a dialog that goes away must
    // not leave callbacks behind that point at it.
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    // These names must match the ones in RegisterObservers; a notification added there needs its
    // removal here.
    centre->removeObserver(this, notify::kLeaderboardGetFriendLeaderboard);
    centre->removeObserver(this, notify::kLeaderboardGetGameLeaderboard);
    centre->removeObserver(this, notify::kKTPlayerLoginSuccess);
}

void TwoLayerDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    titleLabel_ = nullptr;
    leaderboardLayer_ = nullptr;
    leaderboardShown_ = false;
    touchOnLeaderboard_ = false;
    touchStart_ = eng::Vec2();
    leaderboardLevel_ = 0;
    RegisterObservers();
}

void TwoLayerDialog::RegisterObservers() {
    // InitFiled does not reset observing_, so running it again on the same dialog keeps the
    // existing observers instead of adding a second set that would fetch twice.
    if (observing_) return;
    observing_ = true;
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    // The callbacks read leaderboardLevel_ when they fire, not when they are registered, so a
    // later setLeaderboardLevel takes effect. Until then they ask for level 0.
    centre->addObserver(this, notify::kLeaderboardGetFriendLeaderboard,
                        [this] { KTPlayUtil::GetInstance()->GetFriendsLeaderboard(leaderboardLevel_); });
    centre->addObserver(this, notify::kLeaderboardGetGameLeaderboard,
                        [this] { KTPlayUtil::GetInstance()->GetGameLeaderboard(leaderboardLevel_); });
    // After a log-in the leaderboard is fetched again for the same level.
    centre->addObserver(this, notify::kKTPlayerLoginSuccess, [this] {
        if (leaderboardLayer_) KTPlayUtil::GetInstance()->GetGameLeaderboard(leaderboardLevel_);
    });
}

bool TwoLayerDialog::init() {
    if (!CCBaseDialog::init()) return false;
    // The start screen loads this sheet with the others; a level opened
    // directly (development, tests) reaches its first panel without it.
    DataModel::sharedDataModel()->LoadPlist(kPanelSheet);
    Util* u = Util::sharedUtil();
    float sy = u->getScaleY();
    if (auto* panel = eng::Scale9Sprite::createWithSpriteFrameName("dialogBackground.png")) {
        panel->setContentSize(eng::Size(kPanelWidth, kPanelHeight));
        panel->setScale(u->getScale());
        // (320, 317) is the middle of the 640 x 634 panel. The raise passes through GetCCPoint
        // too, so on screen it comes to 90 * sy * s: with sy 1.2 and s 1 the panel sits 108 above
        // centre.
        panel->setPosition(GetCCPoint(320, 317 + kRaise * sy));
        addChild(panel, 2);
    } else {
        eng::Log("TwoLayerDialog: sprite frame dialogBackground.png is missing; the panel has no background");
    }
    CreateUI();
    return true;
}

void TwoLayerDialog::CreateUI() {
    Util* u = Util::sharedUtil();
    float s = u->getScale();
    float sy = u->getScaleY();
    if (eng::Sprite* plate = PanelSprite("dialog_title_bg.png")) {
        plate->setScale(s);
        plate->setPosition(GetCCPoint(320, 615 + kRaise * sy));
        addChild(plate, 2);
    }
    for (float x : {120.0f, 520.0f}) {
        if (eng::Sprite* sun = PanelSprite("dialog_left_sun.png")) {
            // On the ribbon's ends, low and small enough to stay clear of the
            // lives and diamond counters above the panel.
            sun->setScale(0.85f * s);
            sun->setPosition(GetCCPoint(x, 600 + kRaise * sy));
            addChild(sun, 3);
        }
    }
    titleLabel_ = eng::LabelBMFont::create("", DataModel::LocalFile("fnt/dialog_title_number.fnt"), 0,
                                          eng::TextAlignment::Center);
    if (titleLabel_) {
        titleLabel_->setScale(s);
        titleLabel_->setPosition(GetCCPoint(320, 600 + kRaise * sy));
        addChild(titleLabel_, 3);
    } else {
        eng::Log("TwoLayerDialog: font fnt/dialog_title_number.fnt unavailable; no level number on the panel");
    }
}

eng::Vec2 TwoLayerDialog::GetCCPoint(float x, float y) const {
    Util* u = Util::sharedUtil();
    float s = u->getScale();
    // The screen's centre is (320 * scaleX, 480 * scaleY), and panel distances from (320, 317) are
    // scaled by s around it. With scaleX 1, scaleY 1.2 and s 1, the corner (0, 0) lands at (0,
    // 259) and the middle at (320, 576).
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s, 480 * u->getScaleY() - 317 * s + y * s);
}

void TwoLayerDialog::ShowLearderboard() {
    KTPlayUtil* social = KTPlayUtil::GetInstance();
    if (!social->IsCanUseKTPlay()) return;
    // The leaderboard view belongs to the social service; it has none to offer
    // in this game, so there is nothing to build while it cannot be used.
    eng::Log("TwoLayerDialog: the social service offers no leaderboard view");
}

bool TwoLayerDialog::onTouchBegan(eng::Touch* touch) {
    touchStart_ = touch->getLocation();
    touchOnLeaderboard_ = false;
    if (leaderboardLayer_ && leaderboardShown_) {
        // Decided once, where the finger goes down, so a drag that starts on the open leaderboard
        // does not close it even if it ends elsewhere.
        touchOnLeaderboard_ = Util::sharedUtil()->IsClickNode(leaderboardLayer_, touch);
    }
    return CCBaseDialog::onTouchBegan(touch);
}

void TwoLayerDialog::onTouchMoved(eng::Touch* touch) { CCBaseDialog::onTouchMoved(touch); }

void TwoLayerDialog::onTouchEnded(eng::Touch* touch) {
    if (leaderboardLayer_ && content_) {
        Util* u = Util::sharedUtil();
        float dy = touch->getLocation().y - touchStart_.y;
        float limit = kSwipeLimit * u->getScaleY();
        // Only the vertical distance between start and end counts, and it must exceed the limit:
        // with scaleY 1.5 that is 30, so a rise of 30 does nothing and 31 opens. The targets come
        // from Util's GetCCPoint, not the panel's own, because the whole content layer moves. The
        // flag changes as the slide starts, so a swipe during those 0.2 seconds already counts as
        // the opposite one.
        if (!leaderboardShown_ && dy > limit) {
            content_->runAction(eng::MoveTo::create(kSlideTime, u->GetCCPoint(0, 530)));
            leaderboardShown_ = true;
        } else if (leaderboardShown_ && -dy > limit && !touchOnLeaderboard_) {
            content_->runAction(eng::MoveTo::create(kSlideTime, u->GetCCPoint(0, 0)));
            leaderboardShown_ = false;
        }
    }
    touchOnLeaderboard_ = false;
    CCBaseDialog::onTouchEnded(touch);
}
