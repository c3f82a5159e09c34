// The props bar: its list, its grid of cells and the touches it claims.
#include "ui/GamePropertySprite.h"

#include <algorithm>

#include "board/Util.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "progress/BaseData.h"
#include "ui/PropertyItem.h"

namespace {
const char* const kReloadKey = "GamePropertySprite.reload";
}  // namespace

GamePropertySprite* GamePropertySprite::create() { return eng::CreateWithInit<GamePropertySprite>(); }

bool GamePropertySprite::init() {
    if (!eng::Sprite::init()) return false;
    util_ = Util::sharedUtil();
    baseData_ = BaseData::sharedBaseData();
    origin_ = eng::Vec2(0, 0);
    BuyPropertyBaseDialog::SetPropsBarListener(this);
    return true;
}

GamePropertySprite::~GamePropertySprite() {
    if (BuyPropertyBaseDialog::GetPropsBarListener() == this) BuyPropertyBaseDialog::SetPropsBarListener(nullptr);
}

void GamePropertySprite::onExit() {
    touching_ = false;
    eng::Sprite::onExit();
}

void GamePropertySprite::InitUI() {
    BuyPropertyBaseDialog::SetPropsBarListener(this);
    gridView_ = nullptr;
    inUse_.clear();
    // A new level's bar: a use or a reload still waiting from the last level
    // (its prop's cell never came into view) is dropped, not carried over.
    autoUse_ = false;
    autoUseID_ = 0;
    boughtID_ = 0;
    reloadPending_ = false;
    unschedule(kReloadKey);
    if (eng::Sprite* back = eng::Sprite::createWithSpriteFrameName("bottomlayerback.png")) {
        back->setScaleX(util_->getScaleX());
        back->setScaleY(util_->getScaleY());
        addChild(back, 0);
    }
    GetPropertyData();
    gridView_ = CCGridView::create(this, util_->GetCCSize(kViewWidth, kViewHeight));
    if (!gridView_) return;
    // The game screen hands the bar its touches; the view takes none of its own.
    gridView_->setTouchEnabled(false);
    gridView_->setDirection(eng::ScrollViewDirection::Horizontal);
    gridView_->rows = 1;
    gridView_->setGridDelegate(this);
    // The cells sit on the middle of the shelf, the first one just right of
    // the game screen's help button.
    gridView_->setPosition(util_->GetCCPoint(kViewLeft, -kViewHeight / 2));
    addChild(gridView_, 1);
    gridView_->reloadData();
}

void GamePropertySprite::GetPropertyData() {
    baseData_->LoadGamePropertys();
    props_.clear();
    haveList_ = baseData_->getGamePropertyDic() != nullptr;
    const int level = baseData_->getCurrentLevel();
    int locked = 0;
    for (int id = kFirstProp; id <= kLastProp; ++id) {
        PropertyInfoPtr info = baseData_->GetPropertyInfo(id);
        if (!info) continue;
        if (info->MinLevel <= level) {
            props_.push_back(info);
        } else if (locked < kLockedShown) {
            props_.push_back(info);
            ++locked;
        }
    }
}

void GamePropertySprite::Reload() {
    GetPropertyData();
    if (gridView_) gridView_->reloadData();
}

void GamePropertySprite::ReloadNextFrame() {
    if (reloadPending_) return;
    reloadPending_ = true;
    scheduleOnce(
        [this](float) {
            reloadPending_ = false;
            Reload();
        },
        kReloadKey, 0);
}

void GamePropertySprite::ReloadAndUse(int id) {
    if (id < kFirstProp || id > kLastProp) return;
    autoUse_ = true;
    autoUseID_ = id;
    Reload();
    // The prop may sit beyond the cells made so far: it waits for its cell.
}

void GamePropertySprite::ShowPage(int n) {
    if (!gridView_) return;
    const int page = std::max(n, 1);
    // The last page is short: it stops where the last cell meets the far edge
    // rather than turning past it onto an empty shelf.
    const float end = std::min(gridView_->minContainerOffset().x, 0.0f);
    const float x = float(page - 1) * -kPageWidth * util_->getScaleX();
    gridView_->setContentOffset(eng::Vec2(std::max(x, end), 0), false);
}

int GamePropertySprite::PageOf(int id) const {
    for (size_t i = 0; i < props_.size(); ++i)
        if (props_[i] && props_[i]->ID == id) return int(i) / kPropsPerPage + 1;
    return 0;
}

void GamePropertySprite::UpdateProperty(int id) {
    boughtID_ = id;
    ReloadAndUse(id);
}

void GamePropertySprite::ShowPropertyIndex(int page) {
    // The offer counts pages by the prop's number; the bar knows where the
    // prop it just sold really stands once locked props are left out.
    const int own = PageOf(boughtID_);
    boughtID_ = 0;
    ShowPage(own > 0 ? own : page);
}

bool GamePropertySprite::SetTouchBegan(eng::Touch* touch) {
    touching_ = gridView_ && gridView_->onTouchBegan(touch);
    return touching_;
}

void GamePropertySprite::SetTouchMoved(eng::Touch* touch) {
    if (touching_ && gridView_) gridView_->onTouchMoved(touch);
}

void GamePropertySprite::SetTouchEnded(eng::Touch* touch) {
    if (!touching_) return;
    touching_ = false;
    if (gridView_) gridView_->onTouchEnded(touch);
}

eng::Size GamePropertySprite::cellSizeForGrid(CCGridView*) { return util_->GetCCSize(kCellWidth, kCellHeight); }

unsigned int GamePropertySprite::numberOfCellsInGridView(CCGridView*) {
    return haveList_ ? static_cast<unsigned int>(props_.size()) : 1;
}

CCGridViewCell* GamePropertySprite::GridCellAtIndex(CCGridView* view, unsigned int idx) {
    auto* item = dynamic_cast<PropertyItem*>(view->dequeueCell());
    if (!item) {
        item = PropertyItem::create();
        if (!item) return nullptr;
        item->setScale(util_->getScale());
    }
    item->setOwner(this);
    item->UpdateUI(idx < props_.size() ? props_[idx] : nullptr);
    if (autoUse_ && item->getInfo() && item->getInfo()->ID == autoUseID_) {
        autoUse_ = false;
        // Used once the cell is in the grid, so the refreshed count lands on it.
        eng::RefPtr<PropertyItem> keep(item);
        item->SetTouchEnded();
    }
    return item;
}

void GamePropertySprite::GridCellHighlight(CCGridView*, CCGridViewCell* cell) {
    if (auto* item = dynamic_cast<PropertyItem*>(cell)) item->SetTouchBegan();
}

void GamePropertySprite::GridCellTouched(CCGridView*, CCGridViewCell* cell, eng::Touch*) {
    if (!baseData_->getIsPlayingGame()) return;
    if (auto* item = dynamic_cast<PropertyItem*>(cell)) item->SetTouchEnded();
}

PropertyItem* GamePropertySprite::ItemFor(int id) const {
    if (!gridView_) return nullptr;
    for (CCGridViewCell* c : gridView_->getCellsUsed()) {
        auto* item = dynamic_cast<PropertyItem*>(c);
        if (item && item->getInfo() && item->getInfo()->ID == id) return item;
    }
    return nullptr;
}
