#include "ui/LevelLayer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "engine/TMXTiledMap.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "gameplay/OpenLevel.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/PropertyPurchase.h"
#include "progress/BaseData.h"
#include "progress/GameText.h"
#include "progress/HealthUtil.h"
#include "ui/DialogFactory.h"
#include "ui/InfoDialogParts.h"
#include "ui/HealthBar.h"
#include "ui/LevelItem.h"
#include "ui/LevelLockItem.h"
#include "ui/LevelMenuSprite.h"
#include "ui/MyMenu.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"

namespace {

constexpr const char* kObjectGroup = "object1";
constexpr int kMapZ = 1, kLevelMenuZ = 500, kLogoZ = 500, kLogoTag = 10;
constexpr int kItemZ = 1, kGateZ = 2, kMarkerZ = 2, kCloudZ = 2;
constexpr float kMarkerJump = 20;
constexpr float kFlickFactor = 0.25f, kGlideSeconds = 1.0f;
constexpr float kMarkerTravel = 1.0f, kMarkerPause = 1.0f, kGateOpenSeconds = 1.3f;
constexpr const char* kTimerKey = "LevelLayer::Timer";
constexpr float kLetLevelGoAfter = 1.0f;  // the level's screen and dialogs have gone by then

// Decimal digits only, with a value that fits: anything else is not a number here.
bool ParseDigits(const std::string& text, int& out) {
    // Six digits at most keep the value under a million, so atoi cannot overflow. Signs and spaces
    // are refused, while leading zeros pass: "007" is 7.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::atoi(text.c_str());
    return true;
}

bool ParseCoordinate(const std::string* text, float& out) {
    if (!text || text->empty()) return false;
    // strtof reports a value out of range through errno and does not clear it, so an earlier error
    // would otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text->c_str(), &end);
    // The whole text has to be used up: "12.5" passes, "12.5px" stops at the p and is refused.
    // strtof also accepts "inf" and "nan", which the last test keeps out.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The callback holds the bare layer pointer, so it must not be called after the layer is gone.
eng::MenuCallback Bind(LevelLayer* layer, void (LevelLayer::*fn)(eng::Ref*)) {
    return [layer, fn](eng::Ref* sender) { (layer->*fn)(sender); };
}

MyMenuItemSprite* FrameButton(const char* frame, const eng::MenuCallback& cb) {
    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName(frame);
    if (!normal) {
        eng::Log("level map: frame %s is missing", frame);
        return nullptr;
    }
    // The pressed look is the same frame darkened, on a sprite of its own, because the tint must
    // not touch the normal one.
    eng::Sprite* pressed = eng::Sprite::createWithSpriteFrameName(frame);
    if (pressed) pressed->setColor(eng::Color3B{190, 190, 190});
    return MyMenuItemSprite::create(normal, pressed, cb);
}

}  // namespace

LevelLayer* LevelLayer::create() { return eng::CreateWithInit<LevelLayer>(); }

LevelLayer::~LevelLayer() = default;

void LevelLayer::initFiled() {
    logo_ = nullptr;
    levelMenu_ = nullptr;
    marker_ = nullptr;
    cloud_ = nullptr;
    for (LevelLockItem*& g : gates_) g = nullptr;
    settings_ = nullptr;
    frontierLevel_ = 0;
    busy_ = false;
    // Gates count from 1, so 0 means that no gate is waiting and UnlockNewLevel returns at once.
    openingGate_ = 0;
    // At 0 no touch has begun yet, and onTouchEnded then takes no movement for a flick.
    touchStartTime_ = 0;
}

bool LevelLayer::init() {
    if (!BaseLayer::init()) return false;
    // Rules that hand texts to the screens speak the string table from here on.
    SetGameTextLookup([](const char* key) -> std::string { return DataModel::sharedDataModel()->GetString(key); });
    logo_ = eng::Sprite::create("game/start_log.png");
    if (logo_) {
        logo_->setScaleX(m_util->getScaleX());
        logo_->setScaleY(m_util->getScaleY());
        logo_->setPosition(m_util->GetScreenCenter());
        addChild(logo_, kLogoZ, kLogoTag);
    }
    ShowTitleUI();
    scheduleUpdate();
    setTouchPriority(-129);  // under dialogs (-130), over menus (-128)
    setSwallowsTouches(false);  // buttons on the map still get their touches
    setTouchEnabled(true);
    return true;
}

void LevelLayer::onEnter() {
    BaseLayer::onEnter();
    // Run as an action, so the loading step comes after the layer has entered and not in the
    // middle of it.
    runAction(eng::CallFunc::create([this] { ShowLoadUI(); }));
    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    // The notifications carry no sender, hence the nullptr. It also picks the overload:
    // StartGame(nullptr) opens the level itself, while StartGame() opens the dialog before it.
    nc->addObserver(this, notify::kStartPlayingGame, [this] { StartGame(nullptr); });
    nc->addObserver(this, notify::kEnterNextLevelGame, [this] { EnterNextLevel(nullptr); });
    nc->addObserver(this, notify::kUpdateLevelLayerItem, [this] { UpdateLevelItem(nullptr); });
    nc->addObserver(this, notify::kRePlayGame, [this] { RePlayGame(nullptr); });
    nc->addObserver(this, notify::kUnlockNewLevel, [this] { UnlockNewLevel(nullptr); });
}

void LevelLayer::onExit() {
    AudioEffectManager::instance()->CloseMusic();
    // The observers capture this layer, so they are taken off whenever it leaves the scene;
    // onEnter adds them again.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    BaseLayer::onExit();
}

// ---- building ------------------------------------------------------------------

void LevelLayer::CreateUI() {
    if (built_) return;  // the map, the bar and the buttons exist once
    built_ = true;
    // The start screen loads these while loading; loading twice is a no-op,
    // and a map built another way still finds its frames.
    m_dataModel->LoadPlist("map/level.plist");
    m_dataModel->LoadPlist("game/base.plist");
    m_dataModel->LoadPlist("game/game.plist");
    if (!eng::AnimationCache::getInstance()->animationByName("unlock_effect"))
        eng::AnimationCache::getInstance()->addAnimationsWithFile("game/anim/unlock_animations.plist");

    // Progress has to be loaded before CreateLevelItem, which reads the level reached, the open
    // gates and the stars to draw each button.
    m_baseData->LoadUserInfo();
    m_baseData->LoadUserLevelDatas();
    CreateLevelItem();
    CreateHealth();

    settings_ = LevelMenuSprite::create();
    settings_->InitUI();
    addChild(settings_, 10);

    MyMenu* buttons = MyMenu::create();
    buttons->setPosition(0, 0);
    struct Button { const char* frame; float x, y; int tag; };
    for (const Button& b : {Button{"btn_help.png", 550, 650, kHelpTag}, Button{"btn_loginreward.png", 80, 800, kLoginRewardTag}}) {
        MyMenuItemSprite* item = FrameButton(b.frame, Bind(this, &LevelLayer::BtnCallback));
        // A button without its picture is left out and the other one is still made.
        if (!item) continue;
        item->setTag(b.tag);
        item->SetScale(m_util->getScale());
        item->setPosition(m_util->GetCCPoint(b.x, b.y));
        buttons->addChild(item);
        item->EjactShow();
    }
    addChild(buttons, 10);
    schedule([this](float dt) { Timer(dt); }, kTimerKey, 1.0f);
}

void LevelLayer::CreateLevelItem() {
    eng::TMXTiledMap* map = eng::TMXTiledMap::create(kMapFile);
    if (!map) {
        eng::Log("level map: %s cannot be read; the map has no levels", kMapFile);
        return;
    }
    map_ = map;
    map_->setScale(m_util->getScaleX());
    map_->setVisible(false);
    addChild(map_.get(), kMapZ);
    for (eng::TMXLayer* layer : map_->getLayers()) layer->setAntiAliasTexParameters();

    levelMenu_ = MyMenu::create();
    levelMenu_->setPosition(m_util->GetScreenZero());
    map_->addChild(levelMenu_, kLevelMenuZ);
    if (!levelItems_) levelItems_ = eng::IntDictionary::create();
    lastLevel_ = ConfiguredLevelCount();
    if (lastLevel_ < 1 || lastLevel_ > BaseData::kLastLevel) {
        eng::Log("level map: the configuration names %d levels; the map takes the last to be %d", lastLevel_,
                 BaseData::kLastLevel);
        lastLevel_ = BaseData::kLastLevel;
    }
    LoadMapObjects();
}

void LevelLayer::LoadMapObjects() {
    eng::TMXObjectGroup* group = map_->objectGroupNamed(kObjectGroup);
    if (!group) {
        eng::Log("level map: %s has no object group \"%s\"", kMapFile, kObjectGroup);
        return;
    }
    DBUserInfoPtr user = m_baseData->getUserInfo();
    const int reached = user ? user->Level : 1;
    const int lockLevel = user ? user->LockLevel : 0;
    const eng::Size mapSize = map_->getContentSize();
    int index = 0;
    for (const eng::TMXObject& object : group->getObjects()) {
        ++index;
        const eng::TMXProperties& p = object.properties;
        const bool hasLevel = p.has("level"), hasLock = p.has("lock");
        if (!hasLevel && !hasLock) continue;  // a designer's note on the map
        float x = 0, y = 0;
        if (!ParseCoordinate(p.find("x"), x) || !ParseCoordinate(p.find("y"), y) || x < 0 || y < 0 ||
            x > mapSize.width || y > mapSize.height) {
            eng::Log("level map: object %d (\"%s\") has no usable position; skipped", index, object.name.c_str());
            continue;
        }
        const eng::Vec2 at(x, y);
        if (hasLevel) {
            int level = 0;
            const std::string text = p.valueForKey("level");
            if (!ParseDigits(text, level) || level < 1 || level > BaseData::kLastLevel) {
                eng::Log("level map: object %d has level \"%s\", not a level 1 to %d; skipped", index, text.c_str(),
                         BaseData::kLastLevel);
            } else if (levelItems_->objectForKey(level)) {
                eng::Log("level map: level %d is placed twice; object %d skipped", level, index);
            } else {
                LevelItem* item = LevelItem::create();
                if (!item) {
                    eng::Log("level map: the button of level %d could not be made; skipped", level);
                    continue;
                }
                item->setCallback(Bind(this, &LevelLayer::LevelItemCallback));
                item->setPosition(at);
                if (level == lastLevel_) {
                    // The levels after the last one shipped are still being built: a cloud says so.
                    eng::Sprite* cloudImage = eng::Sprite::createWithSpriteFrameName("level_lock_cloud.png");
                    if (cloudImage) {
                        if (eng::Sprite* lock = eng::Sprite::createWithSpriteFrameName("level_lock.png")) {
                            lock->setPosition(cloudImage->getContentSize().width / 2, cloudImage->getContentSize().height / 2);
                            cloudImage->addChild(lock);
                        }
                        cloud_ = eng::MenuItemSprite::create(cloudImage, nullptr, Bind(this, &LevelLayer::LevelItemCallback));
                        cloud_->setPosition(x + 130, y + 60);
                        levelMenu_->addChild(cloud_, kCloudZ, kCloudTag);
                    }
                }
                UserLevelInfoPtr result = m_baseData->GetUserLevleInfo(level);
                const int stars = result ? result->Star : 0;
                const int status = level < reached ? kLevelPassed : level == reached ? kLevelCurrent : kLevelLocked;
                item->SetLevelStatus(status, stars, level);
                levelMenu_->addChild(item, kItemZ, kLevelItemTag);
                if (level == reached) {
                    frontierLevel_ = level;
                    CenterOn(at);
                    if (!marker_) {
                        eng::Sprite* image = eng::Sprite::createWithSpriteFrameName("level_wiilpass.png");
                        marker_ = image ? MyMenuItemSprite::create(image, nullptr, nullptr) : nullptr;
                        if (marker_) {
                            marker_->setAnchorPoint(eng::Vec2(0.5f, 0));
                            marker_->setEnabled(false);
                            marker_->runAction(eng::RepeatForever::create(
                                eng::JumpBy::create(1.0f, eng::Vec2(0, 0), kMarkerJump, 1)));
                            levelMenu_->addChild(marker_, kMarkerZ, kMarkerTag);
                        } else {
                            eng::Log("level map: frame level_wiilpass.png is missing; no marker");
                        }
                    }
                    if (marker_) marker_->setPosition(at);
                }
                levelItems_->setObject(item, level);
            }
        }
        if (hasLock) {
            int gate = 0;
            const std::string text = p.valueForKey("lock");
            if (!ParseDigits(text, gate) || gate < 1 || gate > kGateCount) {
                eng::Log("level map: object %d has gate \"%s\", not a gate 1 to %d; ignored", index, text.c_str(), kGateCount);
                continue;
            }
            if (lockLevel >= BaseData::GateLevel(gate)) continue;  // already open
            if (gates_[gate]) {
                eng::Log("level map: gate %d is placed twice; object %d skipped", gate, index);
                continue;
            }
            LevelLockItem* item = LevelLockItem::create();
            if (!item) {
                eng::Log("level map: gate %d could not be made; skipped", gate);
                continue;
            }
            item->setCallback(Bind(this, &LevelLayer::LevelLockCallback));
            item->setPosition(at);
            levelMenu_->addChild(item, kGateZ, gate);
            gates_[gate] = item;
        }
    }
}

void LevelLayer::CreateHealth() {
    HealthBar::instance()->InitData(this, Bind(this, &LevelLayer::HealthClickCallback));
    HealthUtil::instance()->UpdateHealth();
    HealthUtil::instance()->UpdateDiamondCount();
}

// ---- the map --------------------------------------------------------------------

std::vector<std::string> LevelLayer::MapPictures() const {
    std::vector<std::string> paths;
    if (!map_) return paths;
    for (eng::TMXLayer* layer : map_->getLayers())
        for (eng::Texture2D* t : layer->getTextures())
            if (t && !t->getPath().empty()) paths.push_back(t->getPath());
    return paths;
}

bool LevelLayer::HasMapPictures() const {
    if (!map_) return false;
    for (eng::TMXLayer* layer : map_->getLayers())
        for (eng::Texture2D* t : layer->getTextures())
            if (t && !t->hasPixels()) return false;
    // Null textures are passed over, so a gap in a layer does not make the map look unloaded for
    // good.
    return true;
}

void LevelLayer::RestoreMapPictures() {
    // update calls this on each frame the map is visible, so the usual case has to end here,
    // before any clock or cache is touched.
    if (HasMapPictures()) return;
    const Uint32 start = SDL_GetTicks();
    if (!eng::TextureCache::getInstance()->restorePixels(MapPictures()))
        eng::Log("level map: some of the map's pictures could not be read again");
    // How long the map's return holds up its first frame (headless runs keep
    // their logs free of real time).
    eng::Backend* backend = eng::Director::getInstance()->getBackend();
    if (backend && !backend->isHeadless())
        eng::Log("level map: pictures back in %u ms", unsigned(SDL_GetTicks() - start));
}

// The order matters: pictures are restored before the map is shown and released after it is
// hidden, so it is not drawn without them.
void LevelLayer::UpdateMapItemVisible(bool visible) {
    if (!map_) return;
    if (visible) RestoreMapPictures();
    map_->setVisible(visible);
    if (!visible) {
        levelUnderway_ = false;  // the level that covers it has yet to start
        ReleaseMapPictures();
    }
}

void LevelLayer::ReleaseMapPictures() {
    // Under a level the six map pictures (over 20 MB decoded) are not seen.
    eng::TextureCache::getInstance()->releasePixels(MapPictures());
}

std::vector<std::string> LevelLayer::LevelPictures() const {
    // The game screen's background and the fonts of the goal, the questions
    // and the level's numbers: over 7 MB decoded. The start dialog shows the
    // goal's font too, and brings them back as it opens.
    std::vector<std::string> paths = {"game/game_background.png"};
    for (const char* font : {"fnt/notice.fnt", "fnt/game_number.fnt", "fnt/bubbleScore.fnt"})
        if (eng::BMFontConfiguration* config = eng::BMFontConfiguration::getCached(font))
            for (const std::string& page : config->getPageFiles())
                if (!page.empty()) paths.push_back(page);
    return paths;
}

void LevelLayer::ShowDialog() {
    BaseLayer::ShowDialog();
    if (!levelPicturesLetGo_) return;
    // Of the map's dialogs only these show them; a notice, the day's reward
    // or the question whether to quit (its picture alone) leaves them be.
    DialogFactory* dialogs = DialogFactory::GetInstance();
    bool wanted = false;
    for (DialogFactory::DialogKind kind : {DialogFactory::kStartGame, DialogFactory::kGameLayer}) {
        CCBaseDialog* d = dialogs->getDialog(kind);
        wanted = wanted || (d && d->getParent() == this);
    }
    if (!wanted) return;
    levelPicturesLetGo_ = false;
    // Decoded side by side before the dialog's first frame.
    if (!eng::TextureCache::getInstance()->restorePixels(LevelPictures()))
        eng::Log("level map: some of the level's pictures could not be read again");
}

float LevelLayer::GetInMapAndScreen(float y) const {
    if (!map_) return 0;
    // The position at which the map's top edge meets the top of the window: a window of 960 and a
    // map 5000 high at scale 1 give -4040, so y stays between -4040 and 0.
    const float lowest = m_util->getSize().height - map_->getContentSize().height * m_util->getScaleX();
    if (y < lowest) y = lowest;
    // Comes second on purpose. For a map lower than the window the limit is positive, say 160 for
    // a height of 800, and this line brings the result back to 0.
    if (y > 0) y = 0;
    return y;
}

void LevelLayer::CenterOn(const eng::Vec2& itemPosition) {
    if (!map_) return;
    // At scale 1 in a window 960 high, a level at 2000 gives 480 - 2000 = -1520. One at 200 gives
    // 280, which the limit turns into 0, so no empty strip shows below the map.
    const float y = GetInMapAndScreen((m_util->getSize().height / 2 - itemPosition.y) * m_util->getScaleX());
    map_->setPosition(map_->getPositionX(), y);
}

void LevelLayer::Timer(float) { HealthUtil::instance()->ShowSurplusCoolTime(); }

void LevelLayer::update(float dt) {
    if (!map_) return;
    if (!isVisible() || !map_->isVisible()) {
        aloneFor_ = 0;
        const bool playing = m_baseData->getIsPlayingGame();
        if (playing) levelUnderway_ = true;
        // The map is wanted back soon once the level over it is decided, or
        // while the player has it paused (the way out of a level).
        DialogFactory* dialogs = DialogFactory::GetInstance();
        auto shown = [dialogs](DialogFactory::DialogKind kind) {
            CCBaseDialog* d = dialogs->getDialog(kind);
            return d && d->getParent();
        };
        const bool soon = levelUnderway_ && (!playing || shown(DialogFactory::kPause) ||
                                             shown(DialogFactory::kExitGameNotice));
        eng::TextureCache* cache = eng::TextureCache::getInstance();
        if (soon) {
            // Decoded on helper threads meanwhile and put back one a frame,
            // so the map's return has nothing left to wait for.
            if (!HasMapPictures()) cache->prefetchPixels(MapPictures());
            if (cache->isPrefetching()) cache->adoptPrefetched(1);
        } else if (levelUnderway_ && (HasMapPictures() || cache->isPrefetching())) {
            // Played on: a level opened straight away (which may have come
            // before the map was built), or one taken up again after a pause.
            ReleaseMapPictures();
        }
        return;
    }
    if (levelUnderway_) {
        // Back from a level: once its screen has gone, the pictures it alone
        // showed (its lessons' font, ...) and the memory it freed go too.
        runAction(eng::Sequence::create(eng::DelayTime::create(kLetLevelGoAfter), eng::CallFunc::create([] {
            eng::TextureCache::getInstance()->removeUnusedTextures();
        })));
    }
    levelUnderway_ = false;
    RestoreMapPictures();
    // The map alone a while (the level's screen and dialogs have gone): what
    // only a level shows need not stay decoded until the next one.
    aloneFor_ = IsHaveDialog() ? 0 : aloneFor_ + dt;
    if (aloneFor_ >= kLetLevelGoAfter && !levelPicturesLetGo_) {
        levelPicturesLetGo_ = true;
        eng::TextureCache::getInstance()->releasePixels(LevelPictures());
    }
    if (!levelItems_) return;
    const float y = map_->getPositionY();
    if (y == culledAtY_) return;
    culledAtY_ = y;
    // Only the window's worth of the 120 buttons is drawn (a button's stars and
    // plate reach about 60 points from its centre).
    const float scale = map_->getScale(), height = m_util->getSize().height, margin = 80 * scale;
    for (const auto& entry : levelItems_->entries()) {
        auto* item = static_cast<LevelItem*>(entry.value);
        const float screenY = y + item->getPositionY() * scale;
        item->setVisible(screenY > -margin && screenY < height + margin);
    }
}

LevelItem* LevelLayer::getLevelItem(int level) const {
    return levelItems_ ? levelItems_->get<LevelItem>(level) : nullptr;
}

int LevelLayer::getLevelItemCount() const { return levelItems_ ? int(levelItems_->count()) : 0; }

LevelLockItem* LevelLayer::getGateItem(int gate) const {
    return (gate >= 1 && gate <= kGateCount) ? gates_[gate] : nullptr;
}

void LevelLayer::StopScroll() {
    // The action is kept in scrollAction_ so that this one glide can be stopped without ending
    // other actions on the map.
    if (scrollAction_ && map_) map_->stopAction(scrollAction_.get());
    scrollAction_.reset();
}

bool LevelLayer::onTouchBegan(eng::Touch* touch) {
    if (!map_ || !map_->isVisible()) return false;  // nothing to scroll yet, or a level is played
    if (settings_) {
        // A touch on the settings button is left to that button; a touch elsewhere closes its menu
        // and goes on to scroll.
        if (settings_->IsClickButton(touch)) return false;
        settings_->ClosedLevelMenu();
    }
    // A finger put down on a gliding map catches it; otherwise the glide and the drag would both
    // move it.
    StopScroll();
    touchStart_ = touch->getLocation();
    touchStartTime_ = m_dataModel->GetTime();
    return true;
}

void LevelLayer::onTouchMoved(eng::Touch* touch) {
    if (!map_) return;
    map_->setPositionY(GetInMapAndScreen(map_->getPositionY() + touch->getDelta().y));
}

void LevelLayer::onTouchEnded(eng::Touch* touch) {
    if (!map_) return;
    const int64_t elapsed = m_dataModel->GetTime() - touchStartTime_;
    // The elapsed time is divided by below, so 0 must not get through; slower movements are plain
    // drags.
    if (touchStartTime_ > 0 && elapsed > 0 && elapsed <= kFlickMillis) {
        // A flick: the map glides on for a second, further the faster the finger went.
        const float speed = (touch->getLocation().y - touchStart_.y) / float(elapsed) * 1000.0f;
        const float target = GetInMapAndScreen(map_->getPositionY() + speed * kFlickFactor);
        eng::Action* glide = eng::MoveTo::create(kGlideSeconds, eng::Vec2(map_->getPositionX(), target));
        scrollAction_ = glide;
        map_->runAction(glide);
    } else {
        map_->setPositionY(GetInMapAndScreen(map_->getPositionY() + touch->getDelta().y));
    }
}

void LevelLayer::keyBackClicked() {
    if (IsHaveDialog() || IsMovingOnItsOwn()) return;
    // While a level is on the screen the back key is the game screen's, wherever it is shown.
    CCBaseDialog* game = DialogFactory::GetInstance()->getDialog(DialogFactory::kGameLayer);
    if (game && game->getParent()) return;
    DialogFactory::GetInstance()->ShowExitGameNoticeDialog(this, 4);
}

// ---- taps -----------------------------------------------------------------------

bool LevelLayer::IsMovingOnItsOwn() const {
    if (busy_) return true;
    for (int gate = 1; gate <= kGateCount; ++gate)
        if (gates_[gate] && gates_[gate]->getNumberOfRunningActions() > 0) return true;
    return false;
}

void LevelLayer::LevelItemCallback(eng::Ref* sender) {
    if (IsMovingOnItsOwn()) return;
    m_audio->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    DBUserInfoPtr user = m_baseData->getUserInfo();
    if (node->getTag() == kLevelItemTag) {
        auto* item = dynamic_cast<LevelItem*>(node);
        if (!item) return;
        const int level = item->getLevel();
        if (!item->Clickable()) {
            // A locked level says which pass opens it.
            DialogFactory::GetInstance()->ShowNoticeDialog(
                this, infodialog::FillNumber(m_dataModel->GetString("level_locked_info"), level - 1));
            return;
        }
        // A level behind a gate that is still closed is reached through the gate.
        for (int gate = kGateCount; gate >= 1; --gate) {
            if (level >= BaseData::GateLevel(gate) && !m_baseData->IsGateOpen(gate)) {
                if (gates_[gate]) LevelLockCallback(gates_[gate]);
                return;
            }
        }
        m_baseData->setCurrentLevel(level);
        m_baseData->setEnterLevel(level);
        DialogFactory::GetInstance()->ShowStartGameDialog(this, level);
    } else if (node->getTag() == kCloudTag) {
        if (user && user->Level == lastLevel_)
            DialogFactory::GetInstance()->ShowNoticeDialog(this, m_dataModel->GetString("will_open_notice"));
    }
}

void LevelLayer::LevelLockCallback(eng::Ref* sender) {
    if (IsMovingOnItsOwn()) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int gate = node->getTag();
    const int before = BaseData::GateLevel(gate) - 1;
    if (before < 0) return;
    openingGate_ = gate;
    // Only a player at the gate's door may ask it: the level before it passed
    // with at least one star. Anyone else is told what opens it.
    if (!m_baseData->CanAskGate(gate)) {
        const UnlockOffer offer = MakeUnlockOffer(gate);
        DialogFactory::GetInstance()->ShowNoticeDialog(
            this, FormatText(m_dataModel->GetString("gate_locked_info"), {before, offer.starsRequired}));
        return;
    }
    if (m_baseData->GetUnLevelLock(before + 1) < 0) DialogFactory::GetInstance()->ShowBuyUnlockPropertyDialog(this, gate);
    else UnlockNewLevel(nullptr);
}

void LevelLayer::UnlockNewLevel(eng::Ref*) {
    const int gate = openingGate_;
    if (gate < 1 || gate > kGateCount) return;
    if (!m_baseData->OpenGate(gate)) {
        DialogFactory::GetInstance()->ShowNoticeDialog(this, BaseData::RefusedWriteText());
        return;
    }
    m_audio->PlayAudioEffect(kSoundUnlockLevel);
    if (gates_[gate]) gates_[gate]->ShowUnlock();
    // A player who stood at the closed gate (the marker hidden) now has the
    // level behind it as the frontier.
    DBUserInfoPtr user = m_baseData->getUserInfo();
    if (user && user->Level == BaseData::GateLevel(gate)) {
        if (LevelItem* item = getLevelItem(user->Level)) {
            frontierLevel_ = user->Level;
            item->SetLevelStatus(kLevelCurrent, 0, user->Level);
            if (marker_ && !busy_) {
                marker_->setPosition(item->getPosition());
                marker_->setVisible(true);
            }
        }
    }
}

void LevelLayer::BtnCallback(eng::Ref* sender) {
    if (IsMovingOnItsOwn()) return;
    m_audio->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kHelpTag) DialogFactory::GetInstance()->ShowGameHelpDialog(this);
    else if (node->getTag() == kLoginRewardTag) DialogFactory::GetInstance()->ShowLoginRewardDialog(this);
}

void LevelLayer::HealthClickCallback(eng::Ref* sender) {
    if (IsMovingOnItsOwn()) return;
    m_audio->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node && node->getTag() == 1) {
        // There is no shop: the diamond counter says how diamonds are earned.
        DialogFactory::GetInstance()->ShowNoticeDialog(this, DataModel::sharedDataModel()->GetString("diamond_sources"));
        return;
    }
    if (!node || node->getTag() != 0) return;
    m_baseData->LoadGamePropertys();
    if (PropertyInfoPtr lives = m_baseData->GetPropertyInfo(1)) DialogFactory::GetInstance()->ShowBuyPropertyDialog(this, lives);
}

// ---- levels starting and ending ---------------------------------------------------

void LevelLayer::StartGame(eng::Ref*) {
    DialogFactory::GetInstance()->ShowGameLayerDialog(this);
    if (settings_) settings_->ClosedLevelMenu();
    UpdateMapItemVisible(false);
}

void LevelLayer::RePlayGame(eng::Ref*) {
    DialogFactory::GetInstance()->ShowStartGameDialog(this, m_baseData->getCurrentLevel());
}

void LevelLayer::UpdateLevelItem(eng::Ref*) {
    DBUserInfoPtr user = m_baseData->getUserInfo();
    const int reached = user ? user->Level : 1;
    for (int i = 1; i < reached; ++i) {
        UserLevelInfoPtr result = m_baseData->GetUserLevleInfo(i);
        if (!result) continue;
        if (LevelItem* item = getLevelItem(result->ID)) {
            item->UpdateStar(result->Star);
            item->CancelCurrentAnim();
        }
    }
    LevelItem* frontier = getLevelItem(reached);
    if (frontier && frontier->getLevel() == m_baseData->getCurrentLevel()) {
        frontierLevel_ = reached;
        // Only the last level stays the frontier once passed; it keeps its stars.
        UserLevelInfoPtr result = m_baseData->GetUserLevleInfo(reached);
        frontier->SetLevelStatus(kLevelCurrent, result ? result->Star : 0, reached);
        if (marker_ && !busy_) {
            marker_->setPosition(frontier->getPosition());
            marker_->setVisible(true);
        }
    }
    UpdateMapItemVisible(true);
    // After a pass of the last level there is nothing further to play yet.
    if (m_baseData->getCurrentLevel() == lastLevel_ && m_baseData->GetUserLevleInfo(lastLevel_))
        DialogFactory::GetInstance()->ShowNoticeDialog(this, m_dataModel->GetString("will_open_notice2"));
}

void LevelLayer::EnterNextLevel(eng::Ref*) {
    m_audio->CloseMusic();
    const int gate = m_baseData->GetUnLevelLock(m_baseData->getCurrentLevel());
    if (gate < 0) {
        // The next level lies behind a gate the stars do not open: the player taps it.
        if (marker_) marker_->setVisible(false);
        UpdateMapItemVisible(true);
        return;
    }
    if (gate > 0) {
        // Busy from the gate's opening on: the marker stays at the level just
        // passed until it walks over, and the map takes no taps meanwhile.
        busy_ = true;
        openingGate_ = gate;
        UnlockNewLevel(nullptr);
        runAction(eng::Sequence::create(eng::DelayTime::create(kGateOpenSeconds),
                                        eng::CallFunc::create([this] { EnterNextLevel(); })));
        return;
    }
    EnterNextLevel();
}

// Marks the previous level as passed and the new one as current, then sends the marker from one to
// the other. The current level must already be the new one: with 8 current, the marker goes from 7
// to 8.
void LevelLayer::EnterNextLevel() {
    const int level = m_baseData->getCurrentLevel();
    LevelItem* item = getLevelItem(level);
    LevelItem* previous = getLevelItem(level - 1);
    if (item) {
        frontierLevel_ = level;
        item->SetLevelStatus(kLevelCurrent, 0, level);
    }
    if (previous) {
        UserLevelInfoPtr result = m_baseData->GetUserLevleInfo(level - 1);
        previous->SetLevelStatus(kLevelPassed, result ? result->Star : 0);
        previous->CancelCurrentAnim();
    }
    if (item) {
        if (marker_) {
            marker_->setVisible(true);
            // Placed at the start of the way first; without a previous level it starts at its goal
            // and merely waits there.
            marker_->setPosition((previous ? previous : item)->getPosition());
            // Stays set for the second of travel and the second of rest, until StartGame clears
            // it.
            busy_ = true;
            marker_->runAction(eng::Sequence::create(eng::MoveTo::create(kMarkerTravel, item->getPosition()),
                                                     eng::DelayTime::create(kMarkerPause),
                                                     eng::CallFunc::create([this] { StartGame(); })));
        }
        CenterOn(item->getPosition());
    }
    UpdateMapItemVisible(true);
    m_audio->PlayBackgroundMusic(kSoundLevelMusic);
    // With a marker and a button the action above calls StartGame, so this call is for the other
    // cases and the dialog opens once.
    if (!marker_ || !item) StartGame();  // nothing travels: the start dialog opens at once
}

void LevelLayer::StartGame() {
    // Cleared before the dialog opens, so the map answers level taps again if the player closes
    // it.
    busy_ = false;
    m_baseData->setEnterLevel(frontierLevel_);
    DialogFactory::GetInstance()->ShowStartGameDialog(this, m_baseData->getCurrentLevel());
}
