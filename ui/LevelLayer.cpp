#include "ui/LevelLayer.h"

#include <cstdio>

#include "engine/Action.h"
#include "engine/Director.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"

namespace {
constexpr float kDesignWidth = 640, kDesignHeight = 960;
constexpr int kMapPieces = 6;  // map/world_map1.png (bottom) .. world_map6.png (top)
constexpr int kLogoTag = 10;
}  // namespace

LevelLayer* LevelLayer::create() { return eng::CreateWithInit<LevelLayer>(); }

bool LevelLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    float sx = win.width / kDesignWidth, sy = win.height / kDesignHeight;
    // The start splash covers the whole window, stretched to it, over the map.
    logo_ = eng::Sprite::create("game/start_log.png");
    if (logo_) {
        logo_->setScaleX(sx);
        logo_->setScaleY(sy);
        logo_->setPosition(win.width / 2, win.height / 2);
        addChild(logo_, 500, kLogoTag);
    }
    ShowTitleUI();
    setTouchPriority(-129);  // under dialogs (-130), over menus (-128)
    setTouchEnabled(true);
    return true;
}

void LevelLayer::BuildMap() {
    // The map is a column of pictures from the first levels upwards; pieces are
    // stacked, scaled to the window's width, until the window is covered.
    eng::Size win = eng::Director::getInstance()->getWinSize();
    float y = 0;
    for (int i = 1; i <= kMapPieces && y < win.height; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map/world_map%d.png", i);
        eng::Sprite* piece = eng::Sprite::create(name);
        if (!piece) break;  // the loader has logged what is missing
        eng::Size size = piece->getContentSize();
        if (size.width <= 0 || size.height <= 0) break;
        float s = win.width / size.width;
        piece->setAnchorPoint(eng::Vec2(0, 0));
        piece->setScale(s);
        piece->setPosition(0, y);
        addChild(piece, 0);
        y += size.height * s;
        ++mapPieces_;
    }
}

void LevelLayer::CreateUI() { BuildMap(); }

void LevelLayer::UpdateMapItemVisible(bool) {}

void LevelLayer::onEnter() {
    BaseLayer::onEnter();
    runAction(eng::CallFunc::create([this] { ShowLoadUI(); }));
}

void LevelLayer::onExit() {
    AudioEffectManager::instance()->CloseMusic();
    BaseLayer::onExit();
}

bool LevelLayer::onTouchBegan(eng::Touch*) {
    // Pressed look while the finger is down.
    if (logo_) logo_->setColor(eng::Color3B{200, 200, 200});
    return true;
}

void LevelLayer::onTouchEnded(eng::Touch*) {
    if (logo_) logo_->setColor(eng::Color3B{255, 255, 255});
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
}
