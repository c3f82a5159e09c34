#pragma once
// The two pages of game rules, opened from the level map and the pause
// dialog. It always opens on page 1; the arrows turn between the pages and
// grey out at either end.
#include "ui/CCBaseDialog.h"

class MyMenuItemSprite;

class GameHelpDialog : public CCBaseDialog {
public:
    static constexpr int kPageCount = 2;
    static constexpr float kPanelHeight = 819;
    enum ButtonTag { kTagClose = 0, kTagPrevious = 1, kTagNext = 2 };

    static GameHelpDialog* create();
    ~GameHelpDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void InitFiled() override;
    void Show(BaseLayer* parent) override;

    // Content lines of a page, below its title: 6 on page 1, 7 on page 2.
    static int LineCount(int page);
    int getCurrentPage() const { return currentPage_; }
    // The page's layer of labels, or null until the page was first shown.
    eng::Layer* getPageLayer(int page) const;
    MyMenuItemSprite* getPreviousButton() const { return previous_; }
    MyMenuItemSprite* getNextButton() const { return next_; }
    MyMenuItemSprite* getCloseButton() const { return close_; }

private:
    void CreateUI();
    void ShowContent();
    void BuildPage(int page);
    void ButtonCallback(eng::Ref* sender);
    eng::Vec2 GetCCPoint(float x, float y) const;

    eng::Layer* pages_[kPageCount] = {nullptr, nullptr};  // children of the content layer
    int currentPage_ = 1;
    MyMenuItemSprite* previous_ = nullptr;  // children of the menu
    MyMenuItemSprite* next_ = nullptr;
    MyMenuItemSprite* close_ = nullptr;
};
