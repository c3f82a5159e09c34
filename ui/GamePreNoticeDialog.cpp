#include "ui/GamePreNoticeDialog.h"

#include <string>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelLifeCycle.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/InfoDialogParts.h"
#include "ui/LabelFit.h"

namespace {

constexpr const char* kTimerKey = "GamePreNoticeDialog::TimeCallback";
constexpr const char* kSheet = "game/dialog.plist";
constexpr float kTextWidth = 430;
// The goal is centred on the strip, in at most two lines inside its rims.
constexpr float kTextCentreY = 174;
constexpr size_t kTextLines = 2;
constexpr float kWordHideDelay = 0.2f;

// May return null; ShowRedyGo and ShowGo then wait out the sign's time instead.
eng::Sprite* FrameSprite(const char* frame) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    if (!s) eng::Log("GamePreNoticeDialog: sprite frame %s is missing; the sign is left out", frame);
    return s;
}

}  // namespace

GamePreNoticeDialog* GamePreNoticeDialog::create() { return eng::CreateWithInit<GamePreNoticeDialog>(); }

GamePreNoticeDialog::~GamePreNoticeDialog() = default;

// Forgets the child pointers without removing the nodes; the label and the signs are made again
// when next needed.
void GamePreNoticeDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    background_ = nullptr;
    textLabel_ = nullptr;
    readySprite_ = nullptr;
    goSprite_ = nullptr;
    wordShown_ = false;
    seconds_ = 0;
}

bool GamePreNoticeDialog::init() {
    if (!CCBaseDialog::init()) return false;
    // The sheet has to be loaded before the strip's frame is looked up by name below.
    DataModel::sharedDataModel()->LoadPlist(kSheet);
    Util* u = Util::sharedUtil();
    background_ = eng::Scale9Sprite::createWithSpriteFrameName("PreNoticeDialog_background.png");
    if (background_) {
        background_->setContentSize(eng::Size(kPanelWidth, kPanelHeight));
        // The strip takes the horizontal scale, so it covers 640 * getScaleX(), while the label
        // and the signs use getScale().
        background_->setScale(u->getScaleX());
        background_->setPosition(GetCCPoint(320, 174));
        addChild(background_, 1);
    } else {
        eng::Log("GamePreNoticeDialog: sprite frame PreNoticeDialog_background.png is missing; the goal has no strip");
    }
    return true;
}

// The strip's centre, x 320 and y 74.5 (half of 149), lands on 320 * getScaleX(), 480 *
// getScaleY() whatever s is; other points are offset from there by s. With all scales 1, (320,
// 174) gives (320, 579.5). Values of y above 149 are allowed and lie above the strip's nominal
// area.
eng::Vec2 GamePreNoticeDialog::GetCCPoint(float x, float y) const {
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s, 480 * u->getScaleY() - 74.5f * s + y * s);
}

void GamePreNoticeDialog::StopAll() {
    // A visit cut short (the level left under the notice) must not finish
    // its old count or signs in the next one.
    unschedule(kTimerKey);
    // Covers the actions run on the dialog itself: the delay before the signs and the delays that
    // replace a missing sign. The signs run their own sequences and are stopped separately.
    stopAllActions();
    if (readySprite_) {
        readySprite_->stopAllActions();
        readySprite_->setVisible(false);
    }
    if (goSprite_) {
        goSprite_->stopAllActions();
        goSprite_->setVisible(false);
    }
}

void GamePreNoticeDialog::onExit() {
    CCBaseDialog::onExit();
    // Its actions would otherwise resume, goal or signs half done, when a
    // game screen left under it is shown again.
    StopAll();
    // Stays hidden until CreateUI makes it visible again, so CreateUI has to be called for every
    // new showing.
    setVisible(false);
}

void GamePreNoticeDialog::CreateUI() {
    // Must come before ShowInfo, which schedules the timer under the very key that StopAll
    // removes.
    StopAll();
    setVisible(true);
    if (background_) background_->setVisible(true);
    wordShown_ = false;
    ShowInfo();
}

std::string GamePreNoticeDialog::GoalText() {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    LevelDataPtr level = board->BoardLevelData();
    if (!level) level = BaseData::sharedBaseData()->getLevelData();
    if (!level) return "";
    DataModel* model = DataModel::sharedDataModel();
    const int passType = level->getPassType();
    // The goal of this very level: a timed level's is the clock's, and the
    // easier top (start item 104) asks one cleared space less.
    const char* text = (passType == 1 && board->StartPropertyFlags[3]) ? model->GetString("level_condition_easy_1")
                                                                       : model->GetStringFormat("level_condition_%d", passType);
    if (!*text) eng::Log("GamePreNoticeDialog: no goal text for pass type %d", passType);
    // The first level of a chapter that brings a kind of bubble back reminds
    // the player what it does, below the goal.
    const char* reminder = model->GetStringFormat("level_reminder_%d", level->getLevel());
    return *reminder ? std::string(text) + "\n" + reminder : std::string(text);
}

void GamePreNoticeDialog::ShowInfo() {
    seconds_ = 0;
    schedule([this](float dt) { TimeCallback(dt); }, kTimerKey, 1.0f);
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    if (!textLabel_) {
        textLabel_ = eng::LabelBMFont::create("", "fnt/notice.fnt", kTextWidth * s, eng::TextAlignment::Center);
        if (textLabel_) {
            textLabel_->setPosition(GetCCPoint(235, kTextCentreY));
            addChild(textLabel_, 3);
        } else {
            eng::Log("GamePreNoticeDialog: font fnt/notice.fnt unavailable; the goal is not written");
        }
    }
    if (!textLabel_) return;
    // Words of languages written with spaces break at the spaces only.
    textLabel_->setLineBreakWithoutSpace(DataModel::GetLanguage() != "en");
    textLabel_->setVisible(true);
    // A reminder below the goal: four smaller lines in the band that holds two.
    const std::string goal = GoalText();
    const bool reminded = goal.find('\n') != std::string::npos;
    FitLabelToLines(textLabel_, goal, kTextWidth * s * s, reminded ? 2 * kTextLines : kTextLines,
                    (reminded ? 0.62f : 1.0f) * s, (reminded ? 0.45f : 0.6f) * s);
}

// Counts calls rather than elapsed time: with the one-second interval seconds_ goes 1, 2, 3, and
// the third call ends the goal.
void GamePreNoticeDialog::TimeCallback(float) {
    seconds_ += 1;
    if (seconds_ >= kGoalSeconds) ShowAnimOfWord();
}

// A tap during the signs changes nothing, since ShowAnimOfWord returns once wordShown_ is set. The
// touch is claimed whatever the base class answers.
bool GamePreNoticeDialog::onTouchBegan(eng::Touch* touch) {
    CCBaseDialog::onTouchBegan(touch);
    ShowAnimOfWord();
    return true;
}

void GamePreNoticeDialog::ShowAnimOfWord() {
    unschedule(kTimerKey);
    if (wordShown_) return;
    wordShown_ = true;
    LevelLifeCycle::shared()->ReadyGoShown();
    if (background_) background_->setVisible(false);
    if (textLabel_) textLabel_->setVisible(false);
    runAction(eng::Sequence::create(eng::DelayTime::create(kWordHideDelay), eng::CallFunc::create([this] { ShowRedyGo(); })));
}

void GamePreNoticeDialog::ShowRedyGo() {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundReadyGo);
    const float s = Util::sharedUtil()->getScale();
    if (!readySprite_) {
        readySprite_ = FrameSprite(infodialog::LocalFrame("game_ready.png").c_str());
        if (readySprite_) {
            readySprite_->setPosition(GetCCPoint(320, 74));
            addChild(readySprite_, 3);
        }
    }
    auto next = eng::CallFunc::create([this] { ShowGo(); });
    if (!readySprite_) {
        // The pause the sign would take still comes before the go.
        runAction(eng::Sequence::create(eng::DelayTime::create(0.7f), next));
        return;
    }
    readySprite_->stopAllActions();
    readySprite_->setVisible(true);
    readySprite_->setScale(0);
    readySprite_->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.3f, s),
                                                  eng::DelayTime::create(0.2f), next));
}

void GamePreNoticeDialog::ShowGo() {
    if (readySprite_) readySprite_->setVisible(false);
    const float s = Util::sharedUtil()->getScale();
    if (!goSprite_) {
        goSprite_ = FrameSprite(infodialog::LocalFrame("game_go.png").c_str());
        if (goSprite_) addChild(goSprite_, 3);
    }
    auto done = eng::CallFunc::create([this] { HideUI(); });
    if (!goSprite_) {
        runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), done));
        return;
    }
    goSprite_->stopAllActions();
    goSprite_->setPosition(GetCCPoint(320, 74));
    goSprite_->setScale(0);
    goSprite_->setVisible(true);
    goSprite_->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.2f, s),
                                               eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.2f, 0.3f * s), done));
    goSprite_->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.8f), eng::MoveTo::create(0.2f, GetCCPoint(320, 298))));
}

void GamePreNoticeDialog::HideUI() {
    if (goSprite_) goSprite_->setVisible(false);
    // Read before CancelNoAnim, since closing can take the notice off its parent and the answer
    // would be lost.
    const bool shown = getParent() != nullptr;
    CancelNoAnim();
    // Only a notice still over its level starts it.
    if (shown) GameView::sharedGameView()->StartGame();
}
