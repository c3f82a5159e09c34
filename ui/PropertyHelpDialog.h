#pragma once
// The scrolling list that explains the props: the start-of-level items (type
// 0) or the props of the bar the player has met so far (type 1).
#include <memory>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/TableView.h"
#include "ui/CCBaseDialog.h"

namespace eng { class LabelBMFont; }
class MyMenuItemSprite;

enum PropertyHelpType { kPropertyHelpStartItems = 0, kPropertyHelpProps = 1 };

class PropertyHelpDialog : public CCBaseDialog, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr float kPanelHeight = 819;

    static PropertyHelpDialog* create();
    ~PropertyHelpDialog() override;
    bool init() override;
    void InitFiled() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    void CreateUI();
    void UpdatePropertyHelp(int type);
    void BtnClickCallback(eng::Ref* sender);
    // A point of the 640 x 819 panel (origin at its lower-left) on the screen.
    eng::Vec2 GetCCPoint(float x, float y) const;

    // The list's data source and delegate.
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned int idx) override;
    unsigned int numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

    eng::TableView* getTableView() const { return tableView_; }
    MyMenuItemSprite* getCloseButton() const { return closeButton_; }
    eng::LabelBMFont* getTitleLabel() const { return titleLabel_; }
    // Shown instead of rows while the list is empty.
    eng::LabelBMFont* getEmptyLabel() const { return emptyLabel_; }
    // The items listed; null before the first UpdatePropertyHelp.
    const std::vector<PropertyInfoPtr>* getItems() const { return items_.get(); }

private:
    MyMenuItemSprite* closeButton_ = nullptr;
    eng::TableView* tableView_ = nullptr;
    eng::LabelBMFont* titleLabel_ = nullptr;
    eng::LabelBMFont* emptyLabel_ = nullptr;
    std::unique_ptr<std::vector<PropertyInfoPtr>> items_;
    eng::Vec2 touchPoint_;
    bool listTracking_ = false;
};
