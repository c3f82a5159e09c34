// The level map's side of the start screen: the title over the start logo,
// opening the start screen, and giving way to the map.
#include "app/PlatformUtil.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "media/DataModel.h"
#include "ui/LevelLayer.h"
#include "ui/StartLayerDialog.h"
#include "ui/StartLayerInfoLayer.h"

namespace {
constexpr int kTitleZOrder = 500;
constexpr int kTitleTag = 11;
}  // namespace

void LevelLayer::ShowTitleUI() {
    DataModel::sharedDataModel()->LoadPlist("game/startLayer.plist");
    if (StartLayerInfoLayer* title = StartLayerInfoLayer::create()) addChild(title, kTitleZOrder, kTitleTag);
}

void LevelLayer::ShowLoadUI() {
    // Once the start button was pressed, logo and title are gone for good and
    // the start screen is not shown again.
    if (!logo_ && !getChildByTag(kTitleTag)) return;
    for (eng::Node* child : getChildren())
        if (dynamic_cast<StartLayerDialog*>(child)) return;
    if (!StartLayerDialog::IsStartScreenSkipped()) {
        if (StartLayerDialog* start = StartLayerDialog::create()) start->ShowNoAnim(this);
        else eng::Log("LevelLayer: the start screen could not be built");
        return;
    }
    // No one is waiting at a start button: everything loads at once and the
    // map shows under whatever was opened over it.
    for (int step = 1; step < StartLayerDialog::kLoadSteps; ++step)
        if (!StartLayerDialog::LoadStep(step, this)) {
            PlatformUtil::GetInstance()->ExitGame();
            return;
        }
    HideBg();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("game/startLayer.plist");
    DataModel::sharedDataModel()->RemoveResource("game/startLayer.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("game/start_log.png");
}

void LevelLayer::ShowTitleAnim() {
    if (auto* title = dynamic_cast<StartLayerInfoLayer*>(getChildByTag(kTitleTag))) title->ShowAnim();
}

void LevelLayer::HideBg() {
    if (logo_) {
        logo_->removeFromParentAndCleanup(true);
        logo_ = nullptr;
    }
    if (auto* title = dynamic_cast<StartLayerInfoLayer*>(getChildByTag(kTitleTag))) title->HideUI();
    UpdateMapItemVisible(true);
}
