#include "ui/StartLayerDialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/PlatformUtil.h"
#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/CCMyProgressTimer.h"
#include "ui/DialogFactory.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"

namespace {

const char* const kStartSheet = "game/startLayer.plist";
const char* const kStartLogo = "game/start_log.png";
const char* const kThumbAnimations = "game/anim/progress_th_animations.plist";
constexpr int kMapImages = 6;
constexpr float kStepFillTime = 0.1f;
constexpr float kFinishWait = 0.2f;
// The exit notice's kind for leaving the whole game.
constexpr int kExitGameKind = 4;

std::string& StartupError() {
    static std::string error;
    return error;
}
bool& SkipStartScreen() {
    static bool skip = false;
    return skip;
}

// A missing sheet or animation file costs its pictures, not the game; the
// caches log what they could not find.
void LoadSheets(std::initializer_list<const char*> sheets) {
    // The sheets' pictures are decoded side by side first (each sheet's
    // texture sits beside its plist, under the same name); the frames then
    // find them in the texture cache.
    std::vector<std::string> pictures;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const char* sheet : sheets) {
        std::string png(sheet);
        png.replace(png.size() - std::strlen(".plist"), std::strlen(".plist"), ".png");
        if (files->isFileExist(png)) pictures.push_back(png);
    }
    eng::TextureCache::getInstance()->addImages(pictures);
    DataModel* model = DataModel::sharedDataModel();
    for (const char* sheet : sheets) model->LoadPlist(sheet);
}

// Start-up ends here: the one line that says why, kept for the exit status.
bool CannotStart(const std::string& why) {
    StartupError() = "bubbles: cannot start: " + why;
    eng::Log("%s", StartupError().c_str());
    return false;
}

// The map's buttons, gates and marker are drawn from this sheet: without it
// there is no map to play on.
bool LoadMapSheet() {
    const char* const sheet = "map/level.plist";
    const char* const picture = "map/level.png";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files->isFileExist(sheet)) return CannotStart(std::string("the map sheet ") + sheet + " is missing");
    if (!files->isFileExist(picture)) return CannotStart(std::string("the map sheet's picture ") + picture + " is missing");
    if (!eng::TextureCache::getInstance()->addImage(picture))
        return CannotStart(std::string("the map sheet's picture ") + picture + " is unreadable");
    DataModel::sharedDataModel()->LoadPlist(sheet);
    if (!eng::SpriteFrameCache::getInstance()->hasSpriteFrame("level_normal_score.png"))
        return CannotStart(std::string("the map sheet ") + sheet + " is unreadable");
    return true;
}

// The map cannot be shown without every one of its pictures, so a missing one
// ends start-up instead of leaving the player on a broken map.
bool LoadMapImages() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    std::vector<std::string> pictures;
    for (int i = 1; i <= kMapImages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map/world_map%d.png", i);
        if (files->isFileExist(name)) pictures.push_back(name);
    }
    // Decoded side by side; a picture that failed is found missing below.
    textures->addImages(pictures);
    for (int i = 1; i <= kMapImages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map/world_map%d.png", i);
        const bool present = files->isFileExist(name);
        if (present && textures->addImage(name)) continue;
        return CannotStart(std::string("the map image ") + name + (present ? " is unreadable" : " is missing"));
    }
    return true;
}

// The frame for the player's language, or the Chinese one when the sheet has
// no such variant.
std::string LocalFrame(const char* base) {
    if (DataModel::GetLanguage() != "en") return base;
    std::string name(base);
    name.insert(name.size() - 4, "_en");
    if (eng::SpriteFrameCache::getInstance()->hasSpriteFrame(name)) return name;
    return base;
}

}  // namespace

StartLayerDialog* StartLayerDialog::create() { return eng::CreateWithInit<StartLayerDialog>(); }

bool StartLayerDialog::init() {
    if (!CCBaseDialog::init()) return false;
    CreateUI();
    scheduleUpdate();
    return true;
}

void StartLayerDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    barBg_ = nullptr;
    bar_ = nullptr;
    startButton_ = nullptr;
    audio_ = nullptr;
    step_ = 1;
    musicSwitch_ = 1;
    loadingStarted_ = finished_ = pressed_ = false;
}

void StartLayerDialog::ShowNoAnim(BaseLayer* parent) { CCBaseDialog::ShowNoAnim(parent, kDialogZOrder); }

void StartLayerDialog::CreateUI() {
    DataModel::sharedDataModel()->LoadPlist(kStartSheet);
    eng::AnimationCache::getInstance()->addAnimationsWithFile(kThumbAnimations);
    Util* util = Util::sharedUtil();
    const float s = util->getScale();
    const eng::Vec2 at = util->GetCCPoint(320, 150);
    barBg_ = eng::Sprite::createWithSpriteFrameName("startLayer_progressBg.png");
    if (barBg_) {
        barBg_->setScale(s);
        barBg_->setPosition(at);
        addChild(barBg_, 1);
    }
    bar_ = CCMyProgressTimer::create(eng::Sprite::createWithSpriteFrameName("startLayer_progressShow.png"));
    if (bar_) {
        bar_->setType(CCMyProgressTimer::kTypeBar);
        bar_->setBarChangeRate(eng::Vec2(1, 0));
        bar_->setMidpoint(eng::Vec2(0, 0));
        bar_->setPercentage(0);
        bar_->setScale(s);
        bar_->setPosition(at);
        addChild(bar_, 2);
    } else {
        eng::Log("start screen: the loading bar's picture is missing; loading goes on without it");
    }
    step_ = 1;
}

void StartLayerDialog::onEnter() {
    CCBaseDialog::onEnter();
    if (loadingStarted_) return;
    loadingStarted_ = true;
    runAction(eng::CallFunc::create([this] { LoadResources(); }));
}

LevelLayer* StartLayerDialog::Map() const { return dynamic_cast<LevelLayer*>(showParent_); }

bool StartLayerDialog::LoadStep(int step, LevelLayer* map) {
    AudioEffectManager* audio = AudioEffectManager::instance();
    switch (step) {
        case 1:
            LoadSheets({"game/base.plist", "map/level.plist", "game/gifts.plist"});
            return LoadMapSheet();
        case 2: return LoadMapImages();
        case 3: audio->LoadAudioResources(3); break;
        case 4: LoadSheets({"game/bubble.plist", "game/dialog.plist"}); break;
        case 5: audio->LoadAudioResources(5); break;
        case 6: LoadSheets({"game/game.plist", "game/game_up.plist", "game/game_down.plist", "game/property.plist"}); break;
        case 7: audio->LoadAudioResources(7); break;
        case 8:
            for (const char* file : {"game/anim/bubble_animations.plist", "game/anim/container_animations.plist",
                                     "game/anim/cat_animations.plist", "game/anim/property_effect_animations.plist",
                                     "game/anim/unlock_animations.plist"})
                eng::AnimationCache::getInstance()->addAnimationsWithFile(file);
            break;
        case 9:
            if (!map) {
                eng::Log("start screen: not shown on the level map; there is no map to build");
                break;
            }
            map->CreateUI();
            if (!map->getTiledMap() || map->getLevelItemCount() == 0) {
                const bool present = eng::FileUtils::getInstance()->isFileExist(LevelLayer::kMapFile);
                return CannotStart(std::string("the map ") + LevelLayer::kMapFile +
                                   (!present ? " is missing" : map->getTiledMap() ? " has no levels" : " is unreadable"));
            }
            break;
        default: break;
    }
    return true;
}

void StartLayerDialog::LoadAmin() { LoadStep(8, Map()); }

void StartLayerDialog::LoadResources() {
    if (finished_ || !StartupError().empty()) return;
    if (step_ == 1) audio_ = AudioEffectManager::instance();
    if (step_ >= kLoadSteps) {
        if (bar_) bar_->runAction(CCMyProgressFromTo::create(kStepFillTime, 90, 100));
        runAction(eng::Sequence::create(eng::DelayTime::create(kFinishWait),
                                        eng::CallFunc::create([this] { LoadResourcesFinish(); })));
        return;
    }
    const int step = step_;
    if (!LoadStep(step, Map())) {
        StopLoadingForGood();
        return;
    }
    // One step per frame and a short fill between them, so the window repaints
    // while the work is spread out.
    eng::FiniteTimeAction* fill = bar_ ? static_cast<eng::FiniteTimeAction*>(
                                             CCMyProgressFromTo::create(kStepFillTime, (step - 1) * 10.f, step * 10.f))
                                       : eng::DelayTime::create(kStepFillTime);
    (bar_ ? static_cast<eng::Node*>(bar_) : this)
        ->runAction(eng::Sequence::create(fill, eng::CallFunc::create([this] { LoadResources(); })));
    ++step_;
}

void StartLayerDialog::StopLoadingForGood() {
    unscheduleUpdate();
    stopAllActions();
    if (bar_) bar_->stopAllActions();
    PlatformUtil::GetInstance()->ExitGame();
}

void StartLayerDialog::LoadResourcesFinish() {
    if (finished_) return;
    finished_ = true;
    // How long a player waits for the start button (headless runs keep their
    // logs free of real time).
    if (eng::Director::getInstance()->getBackend() && !eng::Director::getInstance()->getBackend()->isHeadless())
        eng::Log("start screen ready %u ms after launch", unsigned(SDL_GetTicks()));
    if (barBg_) barBg_->setVisible(false);
    if (bar_) bar_->setVisible(false);
    CreateMenu(10);
    const std::string normal = LocalFrame("startLayer_start1.png"), pressed = LocalFrame("startLayer_start2.png");
    startButton_ = MyMenuItemSprite::create(eng::Sprite::createWithSpriteFrameName(normal),
                                            eng::Sprite::createWithSpriteFrameName(pressed),
                                            [this](eng::Ref* sender) { StartButtonCallback(sender); });
    if (startButton_) {
        Util* util = Util::sharedUtil();
        startButton_->SetScale(util->getScale());
        startButton_->setPosition(util->GetCCPoint(320, 150));
        startButton_->setFocusPreferred(true);  // Enter starts the game at once
        AddMenuItem(startButton_);
        startButton_->EjactShow();
    } else {
        // Without its picture the player could never leave this screen.
        eng::Log("start screen: the start button's pictures are missing; going on to the map");
        runAction(eng::CallFunc::create([this] { StartButtonCallback(nullptr); }));
    }
    if (LevelLayer* map = Map()) map->ShowTitleAnim();
}

void StartLayerDialog::update(float) {
    musicSwitch_ = PlatformUtil::GetInstance()->GetMusicSwitch();
    if (musicSwitch_ != 1) return;
    unscheduleUpdate();
    if (audio_ || (audio_ = AudioEffectManager::instance())) audio_->PlayWaitBackgroundMusic();
}

void StartLayerDialog::StartButtonCallback(eng::Ref*) {
    if (pressed_) return;
    pressed_ = true;
    if (eng::Director::getInstance()->getBackend() && !eng::Director::getInstance()->getBackend()->isHeadless())
        eng::Log("start pressed %u ms after launch", unsigned(SDL_GetTicks()));
    // Closing below drops the last reference while the menu is still inside
    // this call: stay alive until the frame ends.
    retain();
    autorelease();
    unscheduleUpdate();
    AudioEffectManager* audio = AudioEffectManager::instance();
    audio->PlayWaitBackgroundMusic();
    SetMusicSwitch();
    LevelLayer* map = Map();
    if (map) map->HideBg();
    if (startButton_) {
        startButton_->StopAnim();
        startButton_->setVisible(false);
    }
    ExitDialog(CheckLoginReward());
}

void StartLayerDialog::SetMusicSwitch() {
    AudioEffectManager* audio = AudioEffectManager::instance();
    BaseData* profile = BaseData::sharedBaseData();
    if (musicSwitch_ == 1) {
        audio->PlayAudioEffect(kSoundButton);
        profile->SetMusic(1);
        profile->SetSound(1);
        return;
    }
    // The host wants silence: the waiting tune is kept but paused, so turning
    // music on from the settings later only has to resume it.
    audio->PauseMusic();
    audio->SetPlayName();
    audio->setMusicClosed(true);
    profile->SetMusic(0);
    profile->SetSound(0);
}

bool StartLayerDialog::CheckLoginReward() {
    BaseData* profile = BaseData::sharedBaseData();
    DBUserInfoPtr info = profile->getUserInfo();
    if (!info) {
        profile->LoadUserInfo();
        info = profile->getUserInfo();
    }
    if (!info) {
        eng::Log("start screen: no profile to check the login reward against");
        return false;
    }
    const int today = DataModel::sharedDataModel()->GetDate();
    // Nothing is stored here: the day, its streak and its coins are written
    // together when the reward is collected.
    const int streak = profile->DueLoginStreak(today);
    if (streak < 0) return false;
    DialogFactory::GetInstance()->ShowReceiveLoginRewardDialog(showParent_, streak, today);
    return true;
}

void StartLayerDialog::ExitDialog(bool keepSheet) {
    if (!keepSheet) {
        eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kStartSheet);
        DataModel::sharedDataModel()->RemoveResource(kStartSheet);
    }
    eng::TextureCache::getInstance()->removeTextureForKey(kStartLogo);
    CancelNoAnim();
}

void StartLayerDialog::keyBackClicked() {
    // A dialog on this screen, or another one on the map (the exit notice
    // itself), answers the key instead.
    if (IsHaveDialog() || (showParent_ && showParent_->getDialogCount() > 1)) return;
    BaseData::sharedBaseData()->LoadUserInfo();
    DialogFactory::GetInstance()->ShowExitGameNoticeDialog(showParent_, kExitGameKind);
}

const std::string& StartLayerDialog::GetStartupError() { return StartupError(); }
void StartLayerDialog::SetSkipStartScreen(bool skip) { SkipStartScreen() = skip; }
bool StartLayerDialog::IsStartScreenSkipped() { return SkipStartScreen(); }
void StartLayerDialog::ResetForTest() {
    StartupError().clear();
    SkipStartScreen() = false;
}
