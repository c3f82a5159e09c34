/*
 * Shows a scrolling list of props, one row per record, in an engine table view for which the
 * dialog is both data source and delegate. init builds the widgets once, but the rows come from
 * UpdatePropertyHelp, which picks the records and reloads the table. The table then asks back
 * through numberOfCellsInTableView and tableCellAtIndex. Touches reach the dialog first, which
 * passes them to the list and then to its base class.
 */
#include "ui/PropertyHelpDialog.h"

#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/PropertyHelpItem.h"

namespace {
// Cell size before scaling. The list window is 640 high, so four rows of 160 fill it.
constexpr float kCellWidth = 560;
constexpr float kCellHeight = 160;

// The result may be null: the miss is only logged, so callers test it before use.
eng::Sprite* FrameSprite(const char* frame) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    if (!s) eng::Log("PropertyHelpDialog: sprite frame %s is missing; drawn without it", frame);
    return s;
}
}  // namespace

PropertyHelpDialog* PropertyHelpDialog::create() { return eng::CreateWithInit<PropertyHelpDialog>(); }

PropertyHelpDialog::~PropertyHelpDialog() {
    // The list outlives nothing it points at: it must not call back into a
    // dialog that is going away.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setTableDelegate(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

// Forgets the widgets without removing them from the dialog, so it has to run before CreateUI; run
// afterwards, it would cut the code off from children still on screen.
void PropertyHelpDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    closeButton_ = nullptr;
    tableView_ = nullptr;
    titleLabel_ = nullptr;
    emptyLabel_ = nullptr;
    items_.reset();
    touchPoint_ = eng::Vec2();
    listTracking_ = false;
}

// Starts at the screen centre, steps back half a scaled panel, then adds the scaled point. For x =
// 320 the two 320 * s terms cancel, leaving the centre at any scale. With all scales 1, y = 0
// gives 480 - 409.5 = 70.5, the panel's lower edge.
eng::Vec2 PropertyHelpDialog::GetCCPoint(float x, float y) const {
    Util* u = Util::sharedUtil();
    float s = u->getScale();
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s,
                     480 * u->getScaleY() - kPanelHeight / 2 * s + y * s);
}

// The plists are loaded before CreateUI, which asks for its sprites by frame name. No list is
// chosen here; that waits for UpdatePropertyHelp.
bool PropertyHelpDialog::init() {
    if (!CCBaseDialog::init()) return false;
    DataModel* model = DataModel::sharedDataModel();
    model->LoadPlist("game/dialog.plist");
    model->LoadPlist("game/property.plist");
    CreateUI();
    BaseData::sharedBaseData()->LoadGamePropertys();
    return true;
}

// Art that is missing leaves its part out and the rest is still built, so the member pointers may
// stay null and are tested wherever they are used later.
void PropertyHelpDialog::CreateUI() {
    const float s = Util::sharedUtil()->getScale();
    if (auto* panel = eng::Scale9Sprite::createWithSpriteFrameName("dialogBackground.png")) {
        panel->setContentSize(eng::Size(640, kPanelHeight));
        panel->setScale(s);
        panel->setPosition(GetCCPoint(320, 409));
        addChild(panel, 2);
    } else {
        eng::Log("PropertyHelpDialog: sprite frame dialogBackground.png is missing; the panel has no background");
    }
    CreateMenu(20);
    eng::Sprite* close1 = FrameSprite("dialog_close1.png");
    eng::Sprite* close2 = FrameSprite("dialog_close2.png");
    if (close1 && (closeButton_ = MyMenuItemSprite::create(close1, close2,
                                                          [this](eng::Ref* sender) { BtnClickCallback(sender); }))) {
        closeButton_->SetScale(s);
        closeButton_->setPosition(GetCCPoint(600, 720));
        AddMenuItem(closeButton_);
    }
    // 120 and 520 lie 200 to either side of the panel's middle at 320.
    for (float x : {120.0f, 520.0f}) {
        if (eng::Sprite* sun = FrameSprite("dialog_left_sun.png")) {
            // On the panel's upper corners, clear of the counters above it.
            sun->setScale(0.85f * s);
            sun->setPosition(GetCCPoint(x, 805));
            addChild(sun, 3);
        }
    }
    // Which list this is, between the suns and above the rows.
    if ((titleLabel_ = eng::LabelBMFont::create("", "fnt/notice_dialog.fnt", 0, eng::TextAlignment::Center))) {
        // The text is set in UpdatePropertyHelp, because the kind of list is not known yet.
        titleLabel_->setScale(s);
        titleLabel_->setPosition(GetCCPoint(320, 730));
        addChild(titleLabel_, 3);
    }
    // Before the first prop's lesson the list has nothing to show; say so
    // rather than leave an empty panel.
    if ((emptyLabel_ = eng::LabelBMFont::create(DataModel::sharedDataModel()->GetString("property_help_empty"),
                                                "fnt/notice_dialog.fnt", 480, eng::TextAlignment::Center))) {
        emptyLabel_->setScale(s);
        emptyLabel_->setPosition(GetCCPoint(320, 420));
        emptyLabel_->setVisible(false);
        addChild(emptyLabel_, 3);
    }
    // The table itself is not scaled. Its window is multiplied by s here, the row size in
    // cellSizeForTable and each cell in tableCellAtIndex; the three must agree or rows overlap or
    // leave gaps.
    tableView_ = eng::TableView::create(this, eng::Size(600 * s, 640 * s));
    if (!tableView_) {
        eng::Log("PropertyHelpDialog: the list could not be made");
        return;
    }
    tableView_->setDirection(eng::ScrollViewDirection::Vertical);
    tableView_->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    tableView_->setTableDelegate(this);
    tableView_->setDelegate(this);
    // The dialog takes every touch at its own priority and hands them on.
    tableView_->setTouchEnabled(false);
    tableView_->setPosition(GetCCPoint(40, 40));
    addChild(tableView_, 3);
}

// May be called again to switch lists: the old records are dropped first. An unknown type leaves
// the list empty, so the empty text shows under the title of the props list.
void PropertyHelpDialog::UpdatePropertyHelp(int type) {
    if (!items_) items_ = std::make_unique<std::vector<PropertyInfoPtr>>();
    items_->clear();
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    if (type == kPropertyHelpStartItems) {
        for (int id = 101; id <= 104; ++id)
            if (PropertyInfoPtr p = data->GetPropertyInfo(id)) items_->push_back(p);
    } else if (type == kPropertyHelpProps) {
        // Only the props whose lesson the player has reached.
        const int level = data->getCurrentLevel();
        // Ids without a record are skipped. A prop with MinLevel 8 is listed from level 8 on, not
        // at 7.
        for (int id = 4; id <= 13; ++id)
            if (PropertyInfoPtr p = data->GetPropertyInfo(id); p && p->MinLevel <= level) items_->push_back(p);
    } else {
        eng::Log("PropertyHelpDialog: no prop list of type %d", type);
    }
    if (titleLabel_) {
        const char* key = type == kPropertyHelpStartItems ? "property_help_title_0" : "property_help_title_1";
        titleLabel_->setString(DataModel::sharedDataModel()->GetString(key));
    }
    if (emptyLabel_) emptyLabel_->setVisible(items_->empty());
    // Comes after items_ is filled, as the table reads its count and rows from there.
    if (tableView_) tableView_->reloadData();
}

eng::Size PropertyHelpDialog::cellSizeForTable(eng::TableView*) {
    const float s = Util::sharedUtil()->getScale();
    return eng::Size(kCellWidth * s, kCellHeight * s);
}

unsigned int PropertyHelpDialog::numberOfCellsInTableView(eng::TableView*) {
    // Before the first UpdatePropertyHelp there is no list and the answer is one row, which gets a
    // null record; a list that exists but is empty gives no rows.
    return items_ ? static_cast<unsigned int>(items_->size()) : 1;
}

eng::TableViewCell* PropertyHelpDialog::tableCellAtIndex(eng::TableView* table, unsigned int idx) {
    PropertyInfoPtr item = items_ && idx < items_->size() ? (*items_)[idx] : nullptr;
    // A null from dequeueCell also fails the cast and leads to a new row. A reused row keeps the
    // scale it got when made, so only its content is refilled.
    if (auto* reused = dynamic_cast<PropertyHelpItem*>(table->dequeueCell())) {
        reused->UpdateUI(item);
        return reused;
    }
    PropertyHelpItem* cell = PropertyHelpItem::create();
    // The table is handed a plain blank cell instead of null.
    if (!cell) return eng::TableViewCell::create();
    cell->UpdateUI(item);
    cell->setScale(Util::sharedUtil()->getScale());
    return cell;
}

void PropertyHelpDialog::tableCellTouched(eng::TableView*, eng::TableViewCell*) {}

bool PropertyHelpDialog::onTouchBegan(eng::Touch* touch) {
    touchPoint_ = touch->getLocation();
    // Remembers whether the table took this touch; the later events go to it only then. The answer
    // returned is the base class's alone.
    listTracking_ = tableView_ && tableView_->onTouchBegan(touch);
    return CCBaseDialog::onTouchBegan(touch);
}

void PropertyHelpDialog::onTouchMoved(eng::Touch* touch) {
    // No null test is needed: listTracking_ is true only if tableView_ existed when the touch
    // began.
    if (listTracking_) tableView_->onTouchMoved(touch);
    CCBaseDialog::onTouchMoved(touch);
}

void PropertyHelpDialog::onTouchEnded(eng::Touch* touch) {
    if (listTracking_) tableView_->onTouchEnded(touch);
    listTracking_ = false;
    CCBaseDialog::onTouchEnded(touch);
}

void PropertyHelpDialog::onTouchCancelled(eng::Touch* touch) {
    if (listTracking_) tableView_->onTouchCancelled(touch);
    listTracking_ = false;
    CCBaseDialog::onTouchCancelled(touch);
}

void PropertyHelpDialog::BtnClickCallback(eng::Ref*) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    Cancel();
}

void PropertyHelpDialog::onEnter() {
    CCBaseDialog::onEnter();
    if (closeButton_) closeButton_->EjactShow();
}

void PropertyHelpDialog::onExit() {
    if (closeButton_) closeButton_->StopAnim();
    // A touch cut short by leaving must not carry over to the next showing.
    listTracking_ = false;
    CCBaseDialog::onExit();
}
