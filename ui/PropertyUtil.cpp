/*
 * Keeps one props bar for the whole game and passes calls on to it. InitData makes the bar on
 * first use and on each call empties it, fills it again and hangs it on the given layer. Until
 * then the forwarding calls do nothing and no touch is claimed.
 */
#include "ui/PropertyUtil.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "ui/GamePropertySprite.h"

namespace {
PropertyUtil* g_instance = nullptr;
// The slide-in: up past its place, then settling back onto the floor under
// the baskets.
constexpr float kRiseY = 33, kRestY = 23, kRiseTime = 0.3f, kSettleTime = 0.2f;
}  // namespace

PropertyUtil* PropertyUtil::instance() {
    if (!g_instance) g_instance = new PropertyUtil();
    return g_instance;
}

void PropertyUtil::ResetForTest() {
    if (!g_instance) return;
    g_instance->release();
    g_instance = nullptr;
}

PropertyUtil::~PropertyUtil() {
    if (!bar_) return;
    bar_->removeFromParentAndCleanup(true);
    bar_->release();
}

void PropertyUtil::InitData(eng::Layer* layer) {
    Util* u = Util::sharedUtil();
    if (!bar_) {
        bar_ = GamePropertySprite::create();
        if (!bar_) return;
        bar_->retain();
        bar_->setPosition(u->GetCCPoint(320, -bar_->getContentSize().height));
    }
    // The bar is detached without cleanup, so its actions have to be stopped separately; otherwise
    // a slide-in cut short would compete with the new one.
    bar_->removeFromParentAndCleanup(false);
    bar_->stopAllActions();
    bar_->removeAllChildrenWithCleanup(true);
    bar_->InitUI();
    if (!layer) return;
    layer->addChild(bar_, 5);
    // The bar rises to 33 in 0.3 seconds, then sinks 10 to its resting 23 in 0.2.
    bar_->runAction(eng::Sequence::create(eng::MoveTo::create(kRiseTime, u->GetCCPoint(320, kRiseY)),
                                          eng::MoveTo::create(kSettleTime, u->GetCCPoint(320, kRestY))));
}

bool PropertyUtil::SetTouchBegan(eng::Touch* touch) { return bar_ && bar_->getParent() && bar_->SetTouchBegan(touch); }

void PropertyUtil::SetTouchMoved(eng::Touch* touch) {
    if (bar_) bar_->SetTouchMoved(touch);
}

void PropertyUtil::SetTouchEnded(eng::Touch* touch) {
    if (bar_) bar_->SetTouchEnded(touch);
}

void PropertyUtil::UpdateProperty() {
    if (bar_) bar_->Reload();
}

void PropertyUtil::UpdateProperty(int id) {
    if (bar_) bar_->ReloadAndUse(id);
}

void PropertyUtil::UpdateAllProperty() {
    if (bar_) bar_->ReloadNextFrame();
}

void PropertyUtil::ShowPropertyIndex(int n) {
    if (bar_) bar_->ShowPage(n);
}
