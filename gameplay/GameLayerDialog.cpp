#include "gameplay/GameLayerDialog.h"

#include <cmath>
#include <string>
#include <vector>

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelLifeCycle.h"
#include "gameplay/ReplaySession.h"
#include "media/AudioEffectManager.h"
#include "board/BaseDataBoard.h"
#include "progress/HealthUtil.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"
#include "ui/PropertyUtil.h"

namespace {
const char* const kPhysicsKey = "GameLayerDialog.TimeCallback";
const char* const kScoreKey = "GameLayerDialog.ScoreReadout";
const char* const kKeySweepKey = "GameLayerDialog.KeySweep";
constexpr int kPauseTag = 0;
constexpr int kPropertyHelpTag = 1;
constexpr int kExitNoticeKind = 1;
constexpr int kPropertyHelpInLevel = 1;

eng::Sprite* FrameSprite(const char* name) { return eng::Sprite::createWithSpriteFrameName(name); }
}  // namespace

GameLayerDialog* GameLayerDialog::create() { return eng::CreateWithInit<GameLayerDialog>(); }

GameLayerDialog::~GameLayerDialog() {
    // These six were retained in CreateUI. The background and the score label belong to their
    // parents and must not be released here.
    for (eng::Ref* r : {static_cast<eng::Ref*>(gameLayer_), static_cast<eng::Ref*>(gamePageLayer_),
                        static_cast<eng::Ref*>(topLayer_), static_cast<eng::Ref*>(effectLayer_),
                        static_cast<eng::Ref*>(buttonMenu_), static_cast<eng::Ref*>(catMenu_)}) {
        if (r) r->release();
    }
}

// The null pointers matter: CreateUI and CreateBackground build a part only while its pointer is
// null.
void GameLayerDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    gameView_ = GameView::sharedGameView();
    gameLayer_ = nullptr;
    gamePageLayer_ = nullptr;
    topLayer_ = nullptr;
    effectLayer_ = nullptr;
    background_ = nullptr;
    scoreLabel_ = nullptr;
    shownScore_ = -1;
    buttonMenu_ = nullptr;
    catMenu_ = nullptr;
    touchOnButton_ = false;
    touchOnCat_ = false;
    levelStarted_ = false;
    touchOnProps_ = false;
    touchAccepted_ = false;
}

bool GameLayerDialog::init() {
    if (!CCBaseDialog::init()) return false;
    CreateBackground();
    return true;
}

void GameLayerDialog::CreateBackground() {
    if (background_) return;
    Util* u = Util::sharedUtil();
    background_ = eng::Sprite::create("game/game_background.png");
    if (!background_) return;
    background_->setScaleX(u->getScaleX());
    background_->setScaleY(u->getScaleY());
    background_->setPosition(u->GetScreenCenter());
    addChild(background_, 1);
}

void GameLayerDialog::onEnter() {
    CCBaseDialog::onEnter();
    CreateUI();
}

void GameLayerDialog::CreateUI() {
    Util* u = Util::sharedUtil();
    levelStarted_ = false;
    LevelLifeCycle::shared()->Open();
    if (!gameLayer_) {
        gameLayer_ = BaseLayer::create();
        gameLayer_->retain();
        addChild(gameLayer_, 1);
    }
    if (!topLayer_) {
        topLayer_ = eng::Layer::create();
        topLayer_->retain();
        gameLayer_->addChild(topLayer_, 4);
        if (eng::Sprite* top = FrameSprite("gameTopBackground.png")) {
            top->setScaleX(u->getScaleX());
            top->setScaleY(u->getScaleY());
            top->setPosition(u->GetCCPoint(320, 919));
            topLayer_->addChild(top, 3);
        }
        // The level score in figures, on the plate right of the level number.
        scoreLabel_ = eng::LabelBMFont::create("0", "fnt/game_number.fnt", 0, eng::TextAlignment::Center);
        if (scoreLabel_) {
            scoreLabel_->setScale(u->getScale() * 0.6f);
            scoreLabel_->setPosition(u->GetCCPoint(475, 930));
            topLayer_->addChild(scoreLabel_, 3);
        }
    }
    shownScore_ = -1;
    UpdateScoreReadout();
    unschedule(kScoreKey);
    schedule(
        [this](float dt) {
            UpdateScoreReadout();
            // The pre-level notice comes after a second of the opening, not
            // while a dialog is up over it.
            if (LevelLifeCycle::shared()->Tick(dt)) GameNotice();
        },
        kScoreKey, 0);
    if (!gamePageLayer_) {
        gamePageLayer_ = eng::Layer::create();
        gamePageLayer_->retain();
        gameLayer_->addChild(gamePageLayer_, 3);
    }
    gamePageLayer_->setPosition(eng::Vec2(0, 0));
    if (!effectLayer_) {
        effectLayer_ = eng::Layer::create();
        effectLayer_->retain();
        gameLayer_->addChild(effectLayer_, 5);
    }
    if (!buttonMenu_) {
        buttonMenu_ = eng::Menu::create();
        buttonMenu_->retain();
        buttonMenu_->setPosition(u->GetScreenZero());
        gameLayer_->addChild(buttonMenu_, 6);
        auto callback = [this](eng::Ref* sender) { ButtonClickCallback(sender); };
        if (auto* pause = MyMenuItemSprite::create(FrameSprite("btn_pause_1.png"), FrameSprite("btn_pause_2.png"), callback)) {
            pause->SetScale(u->getScale());
            pause->setAnchorPoint(eng::Vec2(1, 1));
            pause->setPosition(u->GetCCPoint(630, 970));
            pause->setTag(kPauseTag);
            buttonMenu_->addChild(pause);
        }
        if (auto* help = MyMenuItemSprite::create(FrameSprite("property_help.png"), FrameSprite("property_help1.png"), callback)) {
            // Above the left basket, by the wall: clear of its points and of the props bar.
            help->SetScale(0.85f * u->getScale());
            help->setPosition(u->GetCCPoint(32, 128));
            help->setTag(kPropertyHelpTag);
            buttonMenu_->addChild(help);
        }
    }
    touchOnButton_ = false;
    gameView_->InitConfiguration(gameLayer_, gamePageLayer_, topLayer_, effectLayer_);
    if (!catMenu_) {
        catMenu_ = eng::Menu::create();
        catMenu_->retain();
        catMenu_->setPosition(u->GetScreenZero());
        gameLayer_->addChild(catMenu_, 1);
        if (eng::MenuItem* cat = gameView_->getCatMneuItem()) catMenu_->addChild(cat);
    }
    touchOnCat_ = false;
    InitGameProperty();
}

void GameLayerDialog::UpdateScoreReadout() {
    if (!scoreLabel_) return;
    // Comparing the rounded value spares the label a new string on frames where the figure stays
    // the same. A score of 99.6 reads 100.
    const long score = std::lround(BaseDataBoard::sharedBaseDataBoard()->getAllScore());
    if (score == shownScore_) return;
    shownScore_ = score;
    scoreLabel_->setString(std::to_string(score));
}

void GameLayerDialog::GameNotice() {
    LevelLifeCycle::shared()->NoticeShown();
    DialogFactory::GetInstance()->ShowGamePreNoticeDialog(gameLayer_);
}

bool GameLayerDialog::ButtonUnder(eng::Touch* touch) const {
    if (!buttonMenu_) return false;
    for (eng::Node* b : buttonMenu_->getChildren())
        if (b->isVisible() && Util::sharedUtil()->IsClickNode(b, touch)) return true;
    return false;
}

void GameLayerDialog::InitGameProperty() { PropertyUtil::instance()->InitData(gameLayer_); }

bool GameLayerDialog::onTouchBegan(eng::Touch* touch) {
    // Once the first bubble is loaded the screen takes every touch; what a
    // touch may do is the level's phase to say.
    if (!LevelLifeCycle::shared()->Active()) return false;
    if (!levelStarted_) {
        // Before that (a tall board gliding down to where play starts) only
        // the pause and help buttons answer.
        touchOnProps_ = false;
        touchOnCat_ = false;
        touchOnButton_ = ButtonUnder(touch) && buttonMenu_->onTouchBegan(touch);
        touchAccepted_ = touchOnButton_;
        return touchOnButton_;
    }
    touchAccepted_ = true;
    touchOnButton_ = false;
    touchOnCat_ = false;
    // The buttons lie over the bar's ends: a touch on a button is the
    // button's alone. The bar claims the other touches that begin on it; then
    // a running lesson may refuse the touch (touchAccepted_ = false: claimed
    // and dropped).
    const bool onButton = ButtonUnder(touch);
    touchOnProps_ = !onButton && PropertyUtil::instance()->SetTouchBegan(touch);
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    if (teach->getIsTeaching()) {
        touchAccepted_ = teach->SetOnTouchBegan();
        if (!touchAccepted_) return true;
    }
    if (onButton) touchOnButton_ = buttonMenu_->onTouchBegan(touch);
    if (catMenu_) {
        touchOnCat_ = Util::sharedUtil()->IsClickNode(gameView_->getCatMneuItem(), touch);
        // The cat reacts on touch down.
        if (touchOnCat_) CatClickCallback(nullptr);
    }
    if (!touchOnButton_ && !touchOnCat_ && !touchOnProps_) GameControl::sharedGameControl()->ccTouchBegan(touch);
    return true;
}

void GameLayerDialog::onTouchMoved(eng::Touch* touch) {
    if (!levelStarted_ || !touchAccepted_) return;
    if (touchOnProps_) PropertyUtil::instance()->SetTouchMoved(touch);
    if (touchOnButton_ || touchOnProps_) return;
    if (touchOnCat_) {
        if (Util::sharedUtil()->IsClickNode(gameView_->getCatMneuItem(), touch)) return;
        touchOnCat_ = false;
    }
    // A dialog that came over the level while the finger was down has the
    // screen now: the finger aims no more.
    if (gameLayer_ && gameLayer_->IsHaveDialog()) {
        GameControl::sharedGameControl()->CancelAim();
        return;
    }
    GameControl::sharedGameControl()->ccTouchMoved(touch);
}

void GameLayerDialog::onTouchEnded(eng::Touch* touch) {
    if (!levelStarted_ && !touchOnButton_) return;
    if (touchOnProps_) PropertyUtil::instance()->SetTouchEnded(touch);
    // After the bar: a tap on a prop's button has told the lesson which prop it was.
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    if (teach->getIsTeaching()) teach->SetOnTouchEnded();
    if (touchOnButton_ && buttonMenu_) buttonMenu_->onTouchEnded(touch);
    touchOnCat_ = false;
    if (touchOnButton_ || touchOnProps_) {
        touchOnButton_ = false;
        touchOnProps_ = false;
        return;
    }
    // A touch the lesson kept for itself never aimed, so it fires nothing;
    // nor does one lifted under a dialog that came while it was down.
    GameControl* control = GameControl::sharedGameControl();
    if (gameLayer_ && gameLayer_->IsHaveDialog())
        control->CancelAim();
    else if (touchAccepted_)
        control->ccTouchEnded(touch);
}

void GameLayerDialog::ButtonClickCallback(eng::Ref* sender) {
    if (!touchAccepted_) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    int tag = node ? node->getTag() : -1;
    const LevelLifeCycle* life = LevelLifeCycle::shared();
    if (!life->Accepts(tag == kPauseTag ? LevelLifeCycle::Input::Pause : LevelLifeCycle::Input::Help)) return;
    if (tag == kPauseTag) {
        DialogFactory::GetInstance()->ShowPauseGameDialog(gameLayer_);
    } else if (tag == kPropertyHelpTag) {
        DialogFactory::GetInstance()->ShowPropertyHelpDialog(gameLayer_, kPropertyHelpInLevel);
    }
    if (sender) AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
}

void GameLayerDialog::CatClickCallback(eng::Ref*) { SwapWithCat(); }

bool GameLayerDialog::SwapWithCat() {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundExchangeBubble);
    if (!LevelLifeCycle::shared()->Accepts(LevelLifeCycle::Input::Swap)) return false;
    BaseDataBoard* data = BaseDataBoard::sharedBaseDataBoard();
    if (!data->getIsExchangeBubble()) return false;
    // A refused swap leaves the line, the cat and the touch state as they were.
    if (!data->ExchangeShootBubble()) return false;
    ReplaySession::shared()->OnSwap();
    LevelLifeCycle::shared()->SwapStarted();
    gameView_->HideLineDot();
    gameView_->ShowCatAnim();
    GameControl::sharedGameControl()->setIsCouldClick(false);
    return true;
}

void GameLayerDialog::OpenBox2dUpdate() {
    // An interval of 0 runs the step on every frame. It goes on until TimeCallback or ExitDialog
    // takes it off.
    schedule([this](float dt) { TimeCallback(dt); }, kPhysicsKey, 0);
}

bool GameLayerDialog::isPhysicsScheduled() const { return isScheduled(kPhysicsKey); }

void GameLayerDialog::TimeCallback(float dt) {
    Box2dUtil* physics = Box2dUtil::sharedBox2dUtil();
    // True means the simulation goes on. On false the step takes itself off the schedule and the
    // bodies are cleared.
    if (physics->UpdateBox2d(dt)) return;
    unschedule(kPhysicsKey);
    physics->DestroyBodyInBox2d();
    BaseDataBoard* data = BaseDataBoard::sharedBaseDataBoard();
    // The result is due only when play has ended and no curse is under way; in mid-level the
    // simulation just stops until it is opened again.
    if (!data->getIsPlayingGame() && !data->getIsCurseing()) gameView_->GameResultHandle();
}

void GameLayerDialog::ExitDialog() {
    // Told first, while the board is still the one the level ended on.
    ReplaySession::shared()->OnLevelLeft();
    LevelLifeCycle::shared()->Leave();
    levelStarted_ = false;
    // A lesson still up goes with the level; no dark overlay is left behind.
    TeachUtil::sharedTeachUtil()->LeaveLevel();
    unschedule(kPhysicsKey);
    heldTurn_ = 0;
    stick_ = 0;
    unschedule(kKeySweepKey);
    BaseDataBoard* data = BaseDataBoard::sharedBaseDataBoard();
    for (bool& flag : data->StartPropertyFlags) flag = false;
    data->setIsPlayingGame(false);
    gameView_->StopAutoShootSurplusBubble();
    gameView_->StopTimer();
    DialogFactory* factory = DialogFactory::GetInstance();
    factory->CancelExitGameNoticeDialog();
    factory->CancelPauseGameDialog();
    factory->CancelGameResultDialog();
    // Every other dialog of the level goes with it too (the pre-level notice,
    // a buy offer, the prop help, a notice).
    if (gameLayer_) {
        std::vector<eng::RefPtr<CCBaseDialog>> open;
        for (eng::Node* child : gameLayer_->getChildren())
            if (auto* d = dynamic_cast<CCBaseDialog*>(child)) open.emplace_back(d);
        for (auto& d : open) d->CancelNoAnim();
    }
    AudioEffectManager* audio = AudioEffectManager::instance();
    audio->CloseMusic();
    audio->PlayBackgroundMusic(kSoundLevelMusic);
    CancelNoAnim();
    HealthUtil::instance()->UpdateHealth();
    HealthUtil::instance()->UpdateDiamondCount();
    eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
}

void GameLayerDialog::CancelFinish() {
    CCBaseDialog::CancelFinish();
    // Nothing of the level goes on after it: the actions, timers and calls
    // still due on the screen and on every node it keeps for the next level
    // (the cat, the board layer, the bar) end here instead of pausing until
    // the next visit.
    cleanup();
    if (gamePageLayer_) gamePageLayer_->removeAllChildrenWithCleanup(true);
    if (effectLayer_) effectLayer_->removeAllChildrenWithCleanup(true);
}

bool GameLayerDialog::onKeyDown(eng::Key key, unsigned modifiers) {
    // The game screen is modal: keys never reach the map beneath it. A replay
    // plays alone: its keys are the recorded ones.
    if (ReplaySession::shared()->IsReplaying()) return true;
    if (!LevelLifeCycle::shared()->Active() || (gameLayer_ && gameLayer_->IsHaveDialog())) return true;
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    if (teach->getIsTeaching()) {
        // Keys do not play under a lesson; fire or confirm dismisses it as a tap would.
        if (key == eng::Key::Fire || key == eng::Key::Confirm) {
            teach->SetOnTouchBegan();
            teach->SetOnTouchEnded();
        }
        return true;
    }
    GameControl* control = GameControl::sharedGameControl();
    switch (key) {
        case eng::Key::Left:
        case eng::Key::Right:
            heldTurn_ = key == eng::Key::Left ? -1 : 1;
            heldFine_ = (modifiers & eng::kKeyFine) != 0;
            heldTime_ = 0;
            control->KeyTurn(float(heldTurn_) * (heldFine_ ? kFineKeyStep : kKeyStep));
            UpdateSweepSchedule();
            break;
        case eng::Key::Fire:
        case eng::Key::Confirm:
            control->KeyFire();
            break;
        case eng::Key::Swap:
            CatClickCallback(nullptr);
            break;
        case eng::Key::Pause:
            if (LevelLifeCycle::shared()->Accepts(LevelLifeCycle::Input::Pause)) {
                AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
                DialogFactory::GetInstance()->ShowPauseGameDialog(gameLayer_);
            }
            break;
        default:
            break;
    }
    return true;
}

void GameLayerDialog::onKeyUp(eng::Key key) {
    // Only the key that is turning now can stop the sweep. With Left held and then Right pressed,
    // letting go of Left changes nothing.
    if ((key == eng::Key::Left && heldTurn_ < 0) || (key == eng::Key::Right && heldTurn_ > 0)) {
        heldTurn_ = 0;
        UpdateSweepSchedule();
    }
}

void GameLayerDialog::onAimAxis(float value) {
    // A stick at rest is expected to report 0, the value that lets the sweep stop.
    stick_ = value;
    UpdateSweepSchedule();
}

// Keeps the sweep scheduled exactly while a key or the stick wants it. The isScheduled checks make
// repeated calls harmless, as when the stick reports many values in a row.
void GameLayerDialog::UpdateSweepSchedule() {
    const bool wanted = heldTurn_ != 0 || stick_ != 0;
    if (wanted && !isScheduled(kKeySweepKey))
        schedule([this](float dt) { KeySweep(dt); }, kKeySweepKey, 0);
    else if (!wanted && isScheduled(kKeySweepKey))
        unschedule(kKeySweepKey);
}

void GameLayerDialog::KeySweep(float dt) {
    if (!levelStarted_) return;
    // Scaled by the frame time, so the speed does not depend on the frame rate: a stick at 0.5
    // over 0.02 seconds turns 0.01 times kStickSweep. Stick and key add up, and opposite turns
    // work against each other.
    float degrees = stick_ * kStickSweep * dt;
    if (heldTurn_ != 0) {
        heldTime_ += dt;
        if (heldTime_ > kSweepDelay) degrees += float(heldTurn_) * (heldFine_ ? kFineKeySweep : kKeySweep) * dt;
    }
    // During a key's delay with the stick at rest the sum is 0, and skipping it avoids aiming
    // again at the same angle on every frame.
    if (degrees != 0) GameControl::sharedGameControl()->KeyTurn(degrees);
}

void GameLayerDialog::keyBackClicked() {
    // Back leaves a replay at once: there is no game of the player's to lose.
    if (ReplaySession::shared()->IsReplaying()) {
        ReplaySession::shared()->LeaveSoon();
        return;
    }
    if (gameLayer_ && gameLayer_->IsHaveDialog()) return;
    // Not before the level is on screen, nor once its end is reached: the
    // verdict and the result come first.
    if (!LevelLifeCycle::shared()->Accepts(LevelLifeCycle::Input::Back)) return;
    DialogFactory::GetInstance()->ShowExitGameNoticeDialog(gameLayer_, kExitNoticeKind);
}
