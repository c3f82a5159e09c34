#pragma once
// The modal dialog: a dimming layer, a content layer that slides in from above
// and out upwards, and a menu that only receives touches through the dialog.
// Dialogs take touches at priority -130 and swallow all of them, so nothing
// under a dialog reacts; the one shown last is served first.
#include "engine/KeyInput.h"
#include "ui/BaseLayer.h"

namespace eng {
class LayerColor;
class Menu;
class MenuItem;
}  // namespace eng

// Modal for keys too: the focus ring stays on the dialog's own buttons.
class CCBaseDialog : public BaseLayer, public eng::KeyTarget {
public:
    static constexpr int kTouchPriority = -130;
    static constexpr int kDialogZOrder = 1000;
    static constexpr int kDialogTag = 1;
    static constexpr float kSlideStepTime = 0.2f;

    ~CCBaseDialog() override;
    bool init() override;

    // Children of a dialog always go to its content layer (z 1 by default).
    void addChild(eng::Node* child) override;
    void addChild(eng::Node* child, int zOrder) override;
    void addChild(eng::Node* child, int zOrder, int tag) override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void keyBackClicked() override;
    bool isKeyModal() const override { return true; }
    // While it slides out the focus ring cannot press its buttons either.
    bool onKeyDown(eng::Key, unsigned) override { return closing_; }

    virtual eng::Menu* getMenu() const { return menu_; }
    virtual void setMenu(eng::Menu* menu);
    // Nulls the dialog's fields before init builds them.
    virtual void InitFiled();

    virtual void Show(BaseLayer* parent);
    virtual void Show(BaseLayer* parent, int zOrder);
    // Shows, then pauses the parent's updates and actions until CancelFinish.
    virtual void ShowPasue(BaseLayer* parent);
    virtual void ShowPasue(BaseLayer* parent, int zOrder);
    virtual void ShowNoAnim(BaseLayer* parent);
    virtual void ShowNoAnim(BaseLayer* parent, int zOrder);
    virtual void ShowFinish();
    virtual void Cancel();
    virtual void CancelNoAnim();
    virtual void CancelFinish();
    virtual void ShowShadowLayer(BaseLayer* parent);
    // Detaches from the parent without stopping actions or touching any count.
    virtual void Remove();

    void CreateMenu();
    void CreateMenu(int zOrder);
    void AddMenuItem(eng::MenuItem* item);
    void AddMenuItem(eng::MenuItem* item, int zOrder);
    void AddMenuItem(eng::MenuItem* item, int zOrder, int tag);

    eng::LayerColor* getShadowLayer() const { return shadow_; }
    eng::Layer* getContentLayer() const { return content_; }
    // The layer this dialog was last shown on (null when shown nowhere).
    BaseLayer* getShowParent() const { return showParent_; }
    bool isMenuTracking() const { return menuTracking_; }
    // Sliding out after Cancel: it still swallows touches, but its buttons no
    // longer answer, and a second Cancel (the back key again) closes it at once.
    bool isClosing() const { return closing_; }
    // A press lifted now acts: the dialog is not on its way out and no other
    // dialog has come over it since the press began.
    bool PressesAct() const { return !closing_ && !IsHaveDialog(); }

protected:
    eng::Menu* menu_ = nullptr;
    bool menuTracking_ = false;
    eng::LayerColor* shadow_ = nullptr;
    eng::Layer* content_ = nullptr;
    // Not retained: the parent outlives its attachment to this dialog.
    BaseLayer* showParent_ = nullptr;
    bool closing_ = false;
};
