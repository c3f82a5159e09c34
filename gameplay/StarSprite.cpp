/*
 * Switches a star between an unlit and a lit frame, both named after its kind. A flag lets the
 * first lighting through with its sound and ignores repeats until ResetData clears it.
 */
#include "gameplay/StarSprite.h"

#include <cstdio>

#include "media/AudioEffectManager.h"

namespace {
std::string Frame(const char* format, int kind) {
    char name[40];
    std::snprintf(name, sizeof name, format, kind);
    return name;
}
}  // namespace

StarSprite* StarSprite::create(int n) {
    auto* s = new StarSprite();
    if (s->InitData(n)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool StarSprite::InitData(int n) {
    // The first two stars share one look; the third has its own.
    kind_ = n <= 2 ? 1 : n;
    isLit_ = false;
    return initWithSpriteFrameName(Frame("game_star_bg_%d.png", kind_));
}

void StarSprite::LightenStarf() {
    if (isLit_) return;
    isLit_ = true;
    setSpriteFrameByName(Frame("game_star_%d.png", kind_));
    AudioEffectManager::instance()->PlayAudioEffect(kSoundGetStar);
}

void StarSprite::ResetData() {
    setSpriteFrameByName(Frame("game_star_bg_%d.png", kind_));
    isLit_ = false;
}
