/*
 * Builds the settings corner and keeps its switches in line with the stored settings. InitUI has
 * to run after create, since init only fetches the scaling helper and ShowControl does nothing
 * without a panel. Button presses arrive in BtnCallback, which tells them apart by tag and either
 * flips a stored setting or slides the panel. The open and moving flags decide what a slide
 * request does.
 */
#include "ui/LevelMenuSprite.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/MyMenu.h"
#include "ui/MyMenuItemSprite.h"

namespace {
constexpr float kClosedX = 354, kOpenX = -30, kRowY = 50;

// Without a selected frame the normal picture is used again, tinted grey, for the pressed look.
// Returns null when the normal frame is missing, so callers check before using the button.
MyMenuItemSprite* FrameButton(const char* normal, const char* selected, MyMenuItemSprite::Callback cb) {
    eng::Sprite* n = eng::Sprite::createWithSpriteFrameName(normal);
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(selected ? selected : normal);
    if (!n) {
        eng::Log("settings panel: frame %s is missing", normal);
        return nullptr;
    }
    if (s && !selected) s->setColor(eng::Color3B{200, 200, 200});
    return MyMenuItemSprite::create(n, s, std::move(cb));
}
}  // namespace

LevelMenuSprite* LevelMenuSprite::create() { return eng::CreateWithInit<LevelMenuSprite>(); }

bool LevelMenuSprite::init() {
    if (!eng::Sprite::init()) return false;
    util_ = Util::sharedUtil();
    return true;
}

// Adds x to the right edge, so negative values lie on the screen and positive ones beyond it.
eng::Vec2 LevelMenuSprite::GetCCPoint(float x, float y) const {
    return eng::Vec2(640 * util_->getScaleX() + x * util_->getScale(), y * util_->getScale());
}

void LevelMenuSprite::InitUI() {
    const float s = util_->getScale();
    panel_ = eng::Sprite::createWithSpriteFrameName("menu_bg_down.png");
    if (!panel_) {
        eng::Log("settings panel: frame menu_bg_down.png is missing");
        panel_ = eng::Sprite::create();
        panel_->setContentSize(eng::Size(260, 96));
    }
    panel_->setAnchorPoint(eng::Vec2(1, 0.5f));
    panel_->setScale(s);
    panel_->setPosition(GetCCPoint(kClosedX, kRowY));
    addChild(panel_, 0);

    auto cb = [this](eng::Ref* sender) { BtnCallback(sender); };
    music_ = FrameButton("btn_music_on.png", nullptr, cb);
    sound_ = FrameButton("btn_sound_on.png", nullptr, cb);
    if (music_) music_->setTag(kMusicTag);
    if (sound_) sound_->setTag(kSoundTag);
    MyMenu* inPanel = MyMenu::create();
    if (music_) inPanel->addChild(music_);
    if (sound_) inPanel->addChild(sound_);
    inPanel->alignItemsHorizontallyWithPadding(10 * s);
    // The panel's own coordinates apply here, so the switches travel with it when it slides.
    inPanel->setPosition(100, panel_->getContentSize().height / 2);
    panel_->addChild(inPanel, 1);

    setup_ = FrameButton("setup.png", "setup1.png", cb);
    MyMenu* outside = MyMenu::create();
    outside->setPosition(0, 0);
    if (setup_) {
        setup_->setTag(kSetupTag);
        setup_->setPosition(GetCCPoint(-50, kRowY));
        setup_->SetScale(s);
        outside->addChild(setup_);
        setup_->EjactShow();
    }
    addChild(outside, 1);
    // Both switches were built with their "on" pictures; this brings them in line with the stored
    // settings.
    ChangeMusic();
    ChangeSound();
}

// Needs a panel. The moving flag is cleared by the last step of the sequence, so it covers the
// whole slide.
void LevelMenuSprite::Slide(const eng::Vec2& to) {
    moving_ = true;
    panel_->stopAllActions();
    panel_->runAction(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, to),
                                            eng::CallFunc::create([this] { moving_ = false; })));
}

// A request during a slide is dropped, not queued. The open flag flips as the slide starts, so it
// tells where the panel is heading rather than where it is.
void LevelMenuSprite::ShowControl() {
    if (moving_ || !panel_) return;
    if (open_) {
        Slide(GetCCPoint(kClosedX, kRowY));
        if (music_) music_->StopAnim();
        if (sound_) sound_->StopAnim();
    } else {
        Slide(GetCCPoint(kOpenX, kRowY));
        if (music_) music_->EjactShow();
        if (sound_) sound_->EjactShow();
    }
    open_ = !open_;
    ChangeMusic();
    ChangeSound();
}

void LevelMenuSprite::ClosedLevelMenu() {
    if (open_) ShowControl();
}

// Puts in a new image on each call; if its frame is missing, the button keeps the picture it had.
void LevelMenuSprite::ChangeMusic() {
    if (!music_) return;
    const char* frame = BaseData::sharedBaseData()->GetMusic() ? "btn_music_on.png" : "btn_music_off.png";
    if (eng::Sprite* image = eng::Sprite::createWithSpriteFrameName(frame)) music_->setNormalImage(image);
}

void LevelMenuSprite::ChangeSound() {
    if (!sound_) return;
    const char* frame = BaseData::sharedBaseData()->GetSound() ? "btn_sound_on.png" : "btn_sound_off.png";
    if (eng::Sprite* image = eng::Sprite::createWithSpriteFrameName(frame)) sound_->setNormalImage(image);
}

bool LevelMenuSprite::IsClickButton(eng::Touch* touch) const {
    return util_->IsClickNode(panel_, touch) || util_->IsClickNode(setup_, touch);
}

void LevelMenuSprite::BtnCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    BaseData* data = BaseData::sharedBaseData();
    switch (node->getTag()) {
        case kMusicTag:
            // The setting is stored first because ChangeMusic picks the picture from the stored
            // value.
            data->SetMusic(!data->GetMusic());
            ChangeMusic();
            break;
        case kSoundTag:
            data->SetSound(!data->GetSound());
            ChangeSound();
            break;
        case kSetupTag: ShowControl(); break;
        default: break;
    }
}
