/*
 * Builds the sprites, buttons and panels of the dialogs shown over a level, and holds the level
 * clock while such a dialog is open. The sprite, button and picture-changing helpers pass their
 * names through LocalFrame first, so callers give the base name; Panel takes its name as it
 * stands. A missing frame is logged with the caller's `who` and reported as null or false, which
 * the caller has to check. UpdateLevelClockHold keeps no state: it works out the hold afresh from
 * the dialogs attached at that moment.
 */
#include "ui/InLevelDialogParts.h"

#include "board/Util.h"
#include <cmath>

#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameView.h"
#include "gameplay/ReplaySession.h"
#include "gameplay/TimerSprite.h"
#include "media/DataModel.h"
#include "ui/DialogFactory.h"
#include "ui/MyMenuItemSprite.h"

namespace inlevel {

namespace {
bool HasFrame(const std::string& name) {
    // Asked of the cache's table directly: a miss here is expected, not worth a log line.
    return eng::SpriteFrameCache::getInstance()->hasSpriteFrame(name);
}
}  // namespace

std::string LocalFrame(const std::string& frame) {
    if (DataModel::GetLanguage() != "en") return frame;
    std::string english = frame;
    const std::string::size_type cn = english.rfind("_cn.png");
    // The suffix is 7 characters long, so cn + 7 equals the size only when it ends the name: in
    // "a_cn.png" it starts at 1, and 1 + 7 is 8.
    if (cn != std::string::npos && cn + 7 == english.size()) {
        english.replace(cn, 7, "_en.png");
    } else {
        const std::string::size_type dot = english.rfind(".png");
        if (dot == std::string::npos) return frame;
        english.insert(dot, "_en");
    }
    return HasFrame(english) ? english : frame;
}

eng::Sprite* FrameSprite(const std::string& frame, const char* who) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(LocalFrame(frame));
    if (!s) eng::Log("%s: sprite frame %s is missing; drawn without it", who, frame.c_str());
    return s;
}

MyMenuItemSprite* Button(const std::string& normal, const std::string& selected, int tag, const eng::Vec2& where,
                         std::function<void(eng::Ref*)> callback, const char* who) {
    eng::Sprite* up = eng::Sprite::createWithSpriteFrameName(LocalFrame(normal));
    eng::Sprite* down = eng::Sprite::createWithSpriteFrameName(LocalFrame(selected));
    // Both pictures are needed: if either is missing no item is made, and the callback is dropped
    // with it.
    if (!up || !down) {
        eng::Log("%s: button frames %s / %s are missing; the button is left out", who, normal.c_str(),
                 selected.c_str());
        return nullptr;
    }
    MyMenuItemSprite* item = MyMenuItemSprite::create(up, down, std::move(callback));
    if (!item) return nullptr;
    item->SetScale(Util::sharedUtil()->getScale());
    item->setPosition(where);
    item->setTag(tag);
    return item;
}

eng::Scale9Sprite* Panel(const std::string& frame, const eng::Size& size, const char* who) {
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->hasSpriteFrame(frame)
                              ? eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)
                              : nullptr;
    if (!f) {
        eng::Log("%s: sprite frame %s is missing; drawn without that panel", who, frame.c_str());
        return nullptr;
    }
    const eng::Size& full = f->getRect().size;
    // Whole-pixel corners, with the centre taking the remainder: a width of 100 gives corners of
    // 33 and a centre of 34, which add up to 100 again.
    const float cx = std::floor(full.width / 3), cy = std::floor(full.height / 3);
    eng::Scale9Sprite* panel =
        eng::Scale9Sprite::createWithSpriteFrame(f, eng::Rect(cx, cy, full.width - 2 * cx, full.height - 2 * cy));
    if (panel) panel->setContentSize(size);
    return panel;
}

bool SetFrame(eng::Sprite* sprite, const std::string& frame, const char* who) {
    if (!sprite) return false;
    const std::string name = LocalFrame(frame);
    // The cache is asked before the sprite is touched, so a missing name leaves the old picture in
    // place.
    if (HasFrame(name) && sprite->setSpriteFrameByName(name)) return true;
    eng::Log("%s: sprite frame %s is missing; the picture stays as it was", who, frame.c_str());
    return false;
}

void UpdateLevelClockHold(const CCBaseDialog* leaving) {
    DialogFactory* factory = DialogFactory::GetInstance();
    BaseLayer* level = factory->GetGameLayer();
    bool hold = false;
    for (DialogFactory::DialogKind kind : {DialogFactory::kPause, DialogFactory::kExitGameNotice}) {
        CCBaseDialog* d = factory->getDialog(kind);
        // A dialog counts only while its parent is the current game layer; one that exists but is
        // detached, or hangs on another layer, does not stop the clock. Either of the two is
        // enough to hold it.
        if (d && d != leaving && level && d->getParent() == level) hold = true;
    }
    // The replay session hears of the hold before the timer is looked up, so it is told even when
    // there is no timer sprite.
    ReplaySession::shared()->OnLevelHeld(hold);
    TimerSprite* timer = GameView::sharedGameView()->getTimerSprite();
    if (!timer) return;
    if (hold)
        timer->pauseSchedulerAndActions();
    else if (timer->eng::Node::isRunning())  // off the scene, entering it again resumes it
        timer->resumeSchedulerAndActions();
}

}  // namespace inlevel
