#include "ui/CCBaseDialog.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Menu.h"
#include "media/AudioEffectManager.h"

// Balances the retain in setMenu; the menu is the one part held by its own reference.
CCBaseDialog::~CCBaseDialog() {
    if (menu_) menu_->release();
}

bool CCBaseDialog::init() {
    if (!BaseLayer::init()) return false;
    // Must come before the layers are created, because it nulls their pointers. As a virtual call
    // it also resets the fields of subclasses.
    InitFiled();
    shadow_ = eng::LayerColor::create(eng::Color4B(0, 0, 0, 140));
    if (!shadow_) return false;
    shadow_->setVisible(false);
    // The explicit three-argument base form: the shorter ones would route back
    // through our own overrides into the content layer.
    eng::Layer::addChild(shadow_, 0, shadow_->getTag());
    // Added after the shadow at the same order, so that it is drawn above it.
    content_ = eng::Layer::create();
    if (!content_) return false;
    eng::Layer::addChild(content_, 0, content_->getTag());
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void CCBaseDialog::InitFiled() {
    if (menu_) menu_->release();
    menu_ = nullptr;
    menuTracking_ = false;
    shadow_ = nullptr;
    content_ = nullptr;
}

void CCBaseDialog::addChild(eng::Node* child) { addChild(child, 1); }

// Until init has created the content layer, a child passed here is not added anywhere.
void CCBaseDialog::addChild(eng::Node* child, int zOrder) {
    if (content_) content_->addChild(child, zOrder);
}

void CCBaseDialog::addChild(eng::Node* child, int zOrder, int tag) {
    if (content_) content_->addChild(child, zOrder, tag);
}

void CCBaseDialog::setMenu(eng::Menu* menu) {
    // Retained before the old one is released, so setting the menu that is already held cannot
    // destroy it.
    if (menu) menu->retain();
    if (menu_) menu_->release();
    menu_ = menu;
}

void CCBaseDialog::CreateMenu() { CreateMenu(1); }

void CCBaseDialog::CreateMenu(int zOrder) {
    // The first call fixes the menu's order. A subclass that wants another order than 1 calls
    // CreateMenu itself before adding items.
    if (menu_) return;
    eng::Menu* menu = eng::Menu::create();
    if (!menu) return;
    // With the menu at the origin, item positions are the same as positions in the content layer.
    menu->setPosition(eng::Vec2(0, 0));
    setMenu(menu);
    addChild(menu, zOrder);
}

void CCBaseDialog::AddMenuItem(eng::MenuItem* item) {
    CreateMenu();
    if (menu_ && item) menu_->addChild(item);
}

void CCBaseDialog::AddMenuItem(eng::MenuItem* item, int zOrder) {
    CreateMenu();
    if (menu_ && item) menu_->addChild(item, zOrder);
}

void CCBaseDialog::AddMenuItem(eng::MenuItem* item, int zOrder, int tag) {
    CreateMenu();
    if (menu_ && item) menu_->addChild(item, zOrder, tag);
}

void CCBaseDialog::onEnter() { BaseLayer::onEnter(); }

void CCBaseDialog::onExit() {
    // The end of a touch may not arrive once the dialog has left the screen, so a half-finished
    // press is forgotten.
    menuTracking_ = false;
    BaseLayer::onExit();
}

bool CCBaseDialog::onTouchBegan(eng::Touch* touch) {
    // A dialog on its way out takes no more presses: what the player closed
    // cannot still buy, leave or start something.
    if (menu_ && !closing_) menuTracking_ = menu_->onTouchBegan(touch);
    // Claimed whatever the menu said: nothing under a dialog may react.
    return true;
}

void CCBaseDialog::onTouchMoved(eng::Touch* touch) {
    if (menu_ && menuTracking_) menu_->onTouchMoved(touch);
}

void CCBaseDialog::onTouchEnded(eng::Touch* touch) {
    if (menu_ && menuTracking_) {
        menuTracking_ = false;
        // A press that began before the dialog started to close, or before
        // another dialog came over it, lifts on nothing: its button stays
        // unpressed.
        if (PressesAct())
            menu_->onTouchEnded(touch);
        else
            menu_->onTouchCancelled(touch);
    }
}

void CCBaseDialog::onTouchCancelled(eng::Touch* touch) {
    if (menu_ && menuTracking_) {
        menuTracking_ = false;
        menu_->onTouchCancelled(touch);
    }
}

void CCBaseDialog::keyBackClicked() {
    // Only the top-most dialog of a stack closes: the ones under it count it.
    if (IsHaveDialog()) return;
    Cancel();
}

// Only the Show forms without an order call this; those given an order leave the shadow as it is.
void CCBaseDialog::ShowShadowLayer(BaseLayer*) {
    if (shadow_) shadow_->setVisible(true);
}

void CCBaseDialog::Show(BaseLayer* parent) {
    ShowShadowLayer(parent);
    Show(parent, kDialogZOrder);
}

void CCBaseDialog::ShowPasue(BaseLayer* parent) {
    ShowShadowLayer(parent);
    ShowPasue(parent, kDialogZOrder);
}

void CCBaseDialog::ShowNoAnim(BaseLayer* parent) {
    ShowShadowLayer(parent);
    ShowNoAnim(parent, kDialogZOrder);
}

void CCBaseDialog::Show(BaseLayer* parent, int zOrder) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundDialogIn);
    closing_ = false;
    if (parent) {
        showParent_ = parent;
        parent->addChild(this, zOrder, kDialogTag);
        parent->ShowDialog();
    }
    if (!content_) return;
    // A slide-out still running from an earlier close would otherwise detach
    // the dialog again just after it was shown.
    content_->stopAllActions();
    float sy = Util::sharedUtil()->getScaleY();
    content_->setPosition(eng::Vec2(0, 960 * sy));
    content_->runAction(eng::Sequence::create(
        eng::MoveTo::create(kSlideStepTime, eng::Vec2(0, -100 * sy)),
        eng::MoveTo::create(kSlideStepTime, eng::Vec2(0, 0)),
        eng::CallFunc::create([this] { ShowFinish(); })));
}

void CCBaseDialog::ShowPasue(BaseLayer* parent, int zOrder) {
    Show(parent, zOrder);
    // The slide runs on the content layer rather than the parent. CancelFinish resumes the parent.
    if (parent) parent->pauseSchedulerAndActions();
}

void CCBaseDialog::ShowNoAnim(BaseLayer* parent, int zOrder) {
    if (!parent) return;
    closing_ = false;
    showParent_ = parent;
    parent->addChild(this, zOrder, kDialogTag);
    parent->ShowDialog();
    if (content_) {
        content_->stopAllActions();
        content_->setPosition(eng::Vec2(0, 0));
    }
}

void CCBaseDialog::ShowFinish() {
    if (content_) content_->setPosition(eng::Vec2(0, 0));
}

void CCBaseDialog::Cancel() {
    KeyPressUsed();
    // Asked again while it slides out (a second back): it goes now, whatever
    // frame its slide is at.
    if (closing_) {
        CancelNoAnim();
        return;
    }
    AudioEffectManager::instance()->PlayAudioEffect(kSoundDialogOut);
    if (!content_) {
        CancelFinish();
        return;
    }
    closing_ = true;
    float sy = Util::sharedUtil()->getScaleY();
    content_->stopAllActions();
    content_->runAction(eng::Sequence::create(eng::MoveTo::create(kSlideStepTime, eng::Vec2(0, 100 * sy)),
                                              eng::CallFunc::create([this] { CancelFinish(); })));
}

void CCBaseDialog::CancelNoAnim() {
    if (content_) content_->stopAllActions();
    CancelFinish();
}

void CCBaseDialog::CancelFinish() {
    closing_ = false;
    if (!getParent()) return;
    // Keep ourselves alive while detaching: the parent may hold the last reference.
    eng::RefPtr<CCBaseDialog> self(this);
    if (showParent_) {
        showParent_->resumeSchedulerAndActions();
        showParent_->CloseDialog();
    }
    showParent_ = nullptr;
    removeFromParentAndCleanup(false);
}

void CCBaseDialog::Remove() {
    if (!getParent()) return;
    eng::RefPtr<CCBaseDialog> self(this);
    removeFromParentAndCleanup(false);
}
