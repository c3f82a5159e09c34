#include "ui/StartLayerInfoLayer.h"

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "media/DataModel.h"

namespace {
const char* const kCatFrame = "startLayer_cat.png";
const char* const kLightFrame = "startLayer_light.png";
const char* const kTitleCn = "startLayer_info_cn.png";
const char* const kTitleEn = "startLayer_info_en.png";
}  // namespace

StartLayerInfoLayer* StartLayerInfoLayer::create() { return eng::CreateWithInit<StartLayerInfoLayer>(); }

bool StartLayerInfoLayer::init() {
    if (!BaseLayer::init()) return false;
    // The title only decorates; the start screen owns the back key.
    setKeypadEnabled(false);
    CreateUI();
    return true;
}

// Only the exact code "en" picks the English name; "en-US" would get the Chinese one. The result
// is always one of the two constants above, so CreateUI can compare pointers instead of text.
const char* StartLayerInfoLayer::TitleFrameFor(const std::string& lang) { return lang == "en" ? kTitleEn : kTitleCn; }

void StartLayerInfoLayer::CreateUI() {
    Util* util = Util::sharedUtil();
    const float s = util->getScale();
    cat_ = eng::Sprite::createWithSpriteFrameName(kCatFrame);
    if (cat_) {
        cat_->setScale(s);
        // Under the title with its ears whole, the raised paws just short of
        // the banner's lower edge at the top of the bob.
        catHome_ = util->GetCCPoint(320, 545);
        cat_->setPosition(catHome_);
        addChild(cat_);
    }
    // A player reading English gets the English name; an older sheet without
    // it still shows the Chinese one rather than nothing.
    const char* frame = TitleFrameFor(DataModel::GetLanguage());
    if (frame != kTitleCn && !eng::SpriteFrameCache::getInstance()->hasSpriteFrame(frame)) {
        eng::Log("StartLayerInfoLayer: title frame %s is missing, showing %s", frame, kTitleCn);
        frame = kTitleCn;
    }
    title_ = eng::Sprite::createWithSpriteFrameName(frame);
    if (title_) {
        title_->setScale(s);
        title_->setPosition(util->GetCCPoint(320, 810));
        addChild(title_);
        CreateLight(title_, eng::Vec2(420, 150), 1.1f, 0.5f);
    }
}

void StartLayerInfoLayer::ShowAnim() {
    if (!cat_) return;
    Util* util = Util::sharedUtil();
    // The bob moves by offsets: restarted mid-way it would carry the cat off.
    cat_->stopAllActions();
    cat_->setPosition(catHome_);
    cat_->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(1.0f, util->GetCCPoint(10, 10)), eng::MoveBy::create(1.0f, util->GetCCPoint(-10, -10)))));
    // The lights repeat forever by themselves, so a second call must not add another pair.
    if (animated_) return;
    animated_ = true;
    const float s = util->getScale();
    if (eng::Sprite* a = CreateLight(this, util->GetCCPoint(160, 140), 0.7f * s, 0.3f * s)) a->setScale(0.6f * s);
    if (eng::Sprite* b = CreateLight(this, util->GetCCPoint(180, 50), 0.4f * s, 0.1f * s)) b->setScale(0.3f * s);
}

void StartLayerInfoLayer::HideUI() {
    if (cat_) cat_->stopAllActions();
    cat_ = nullptr;
    title_ = nullptr;
    removeAllChildrenWithCleanup(true);
    // Leaving the parent comes last: it can release the last reference to this layer, so no member
    // may be touched after it.
    removeFromParentAndCleanup(true);
}

eng::Sprite* StartLayerInfoLayer::CreateLight(eng::Node* parent, const eng::Vec2& point, float a, float b) {
    if (!parent) return nullptr;
    eng::Sprite* light = eng::Sprite::createWithSpriteFrameName(kLightFrame);
    if (!light) return nullptr;
    light->setPosition(point);
    parent->addChild(light);
    light->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(1.0f, a), eng::ScaleTo::create(1.0f, b))));
    light->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.0f, 360)));
    return light;
}
