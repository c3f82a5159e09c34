#include "tutorial/TeachUtil.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "gameplay/GameView.h"
#include "gameplay/ReplaySession.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/GamePropertySprite.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace {
TeachUtil* g_teach = nullptr;

constexpr float kDarkness = 0.6f;
constexpr int kAimDots = 15;
constexpr float kAimDotStep = 30.0f;
constexpr float kPropButtonY = 35.0f;
constexpr float kArrowLift = 28.0f;   // the arrow's tip above the button's top; it jumps 30 down
constexpr float kButtonHoleMargin = 1.15f;
constexpr int kPropsPerPage = 4;
constexpr float kTextWidth = 415;
// The speech bubble's corners, header and tail stay as drawn; only its plain
// cream middle stretches.
const eng::Rect kBubbleCaps(60, 110, 110, 30);

Util* U() { return Util::sharedUtil(); }
eng::Vec2 P(float x, float y) { return U()->GetCCPoint(x, y); }

// Where a board cell is on screen right now: the board scrolls inside its
// page layer, so the layer's offset counts too.
eng::Vec2 Cell(int row, int col) {
    eng::Vec2 p = U()->GetBubbleCCPoint(row, col);
    if (eng::Layer* page = GameView::sharedGameView()->getGamePageLayer()) p = p + page->getPosition();
    return p;
}

// The lessons this game has and how many screens (dismissals) each takes.
int ScreensOf(int lesson) {
    switch (lesson) {
        case 1: case 2: case 9: case 11: case 12: case 13: case 14: return 2;
        case 5: case 6: case 7: case 8: case 10: case 15: case 16: return 1;
        default: return 0;
    }
}

// The prop a two-screen lesson teaches on its second screen.
int SecondScreenProp(int lesson) {
    switch (lesson) {
        case 9: return 6;
        case 11: return 10;
        case 12: return 11;
        case 13: return 12;
        case 14: return 13;
        default: return 0;
    }
}
}  // namespace

TeachUtil* TeachUtil::sharedTeachUtil() {
    if (!g_teach) g_teach = new TeachUtil();
    return g_teach;
}

void TeachUtil::ResetForTest() {
    if (g_teach) g_teach->release();
    g_teach = nullptr;
}

TeachUtil::~TeachUtil() {
    if (teachLayer_) {
        teachLayer_->removeFromParentAndCleanup(true);
        teachLayer_->release();
    }
}

void TeachUtil::InitData(int teachId, eng::Node* layer) {
    if (teachId < 1) return;
    if (ScreensOf(teachId) == 0) {
        // A lesson number this game has no screens for: nothing to show, and
        // no lesson left waiting for a tap that would swallow the first touch.
        eng::Log("TeachUtil: no lesson %d\n", teachId);
        return;
    }
    DataModel* model = DataModel::sharedDataModel();
    model->LoadPlist(kSheet);
    // The holes take their shapes from the game screen's own sprites and the
    // map's round buttons; they are loaded already unless a screen that came
    // before was skipped.
    for (const char* sheet : {"game/game.plist", "game/bubble.plist", "game/property.plist", "map/level.plist"})
        model->LoadPlist(sheet);
    teachId_ = teachId;
    lentProp_ = 0;
    pendingTakeBack_ = 0;
    isTeaching_ = true;
    if (!teachLayer_) {
        teachLayer_ = eng::Layer::create();
        teachLayer_->retain();
    }
    if (layer && teachLayer_->getParent() != layer) {
        teachLayer_->removeFromParentAndCleanup(false);
        layer->addChild(teachLayer_, kLessonZOrder);
    }
    teachLayer_->setVisible(true);
    InitShowTeach();
}

void TeachUtil::InitShowTeach() {
    screensLeft_ = ScreensOf(teachId_);
    switch (teachId_) {
        case 1: InitShowTeach1(); break;
        case 2: InitShowTeach2(); break;
        case 5: InitShowTeachPropertyLX(); break;
        case 6: InitShowTeachProperty(5); break;
        case 7: InitShowTeachProperty(7); break;
        case 8: InitShowTeachPropertyBHZ(); break;
        case 9: InitShowTeachStoneBubble(); break;
        case 10: InitShowTeachProperty(9); break;
        case 11: InitShowTeachIceBubble(); break;
        case 12: InitShowTeachDensefogBubble(); break;
        case 13: InitShowTeachCurseBubble(); break;
        case 14: InitShowTeachVenomBubble(); break;
        case 15: InitShowTeachDeductionBubble(); break;
        case 16: InitShowTeachBlastBubble(); break;
        default: break;
    }
}

bool TeachUtil::SetOnTouchBegan() {
    isTouchProperty_ = false;
    // Lesson 1's first screen shows how to aim: the finger that lifts it must
    // not aim yet. Lesson 2's first screen explains the cat, so that very
    // touch may go on and swap the bubbles.
    if (teachId_ == 1 && screensLeft_ == 2) {
        ClearLayer();
        return false;
    }
    if (teachId_ == 2 && screensLeft_ == 2) {
        ClearLayer();
        return true;
    }
    return false;
}

void TeachUtil::SetOnTouchEnded() {
    if (!isTeaching_) return;
    ReplaySession::shared()->OnLessonDismissed(isTouchProperty_ ? touchPropertyID_ : 0);
    struct Dismissing {
        bool& flag;
        explicit Dismissing(bool& f) : flag(f) { flag = true; }
        ~Dismissing() { flag = false; }
    } dismissing(dismissing_);
    isTeaching_ = false;
    ClearLayer();
    --screensLeft_;
    if (screensLeft_ <= 0) {
        screensLeft_ = 0;
        UnloadSheet();
        lentProp_ = 0;  // the lesson is over: its free units are the player's
    }
    const int lesson = teachId_;
    const int second = SecondScreenProp(lesson);
    if (second && screensLeft_ == 1) {
        InitShowTeachProperty(second);
        return;
    }
    if (screensLeft_ > 0) return;
    switch (lesson) {
        case 5: {
            RefreshUnlessTapped(4);
            GameView* view = GameView::sharedGameView();
            view->RotationCannon(-45);
            view->ShowLineDot(P(220, 300), -45, false);
            break;
        }
        case 6: RefreshUnlessTapped(5); break;
        case 7: RefreshUnlessTapped(7); break;
        case 8: RefreshUnlessTapped(8); break;
        case 9: RefreshUnlessTapped(6); break;
        case 10: RefreshUnlessTapped(9); ShowPage(PageOf(9)); break;
        case 11: RefreshUnlessTapped(10); ShowPage(PageOf(10)); break;
        case 12: RefreshUnlessTapped(11); ShowPage(PageOf(11)); break;
        case 13: RefreshUnlessTapped(12); ShowPage(PageOf(12)); break;
        case 14: RefreshUnlessTapped(13); ShowPage(PageOf(13)); break;
        default: break;
    }
}

void TeachUtil::ResetUI() {
    isTeaching_ = false;
    ClearLayer();
    if (screensLeft_ > 0) UnloadSheet();
    screensLeft_ = 0;
    lentProp_ = 0;
    pendingTakeBack_ = 0;
}

void TeachUtil::LeaveLevel() {
    const int lent = isTeaching_ ? lentProp_ : 0;
    ResetUI();
    pendingTakeBack_ = lent;
}

void TeachUtil::TakeBackLentProp() {
    if (!pendingTakeBack_) return;
    BaseDao::instance()->UsedProperty(pendingTakeBack_);
    BaseData::sharedBaseData()->LoadGamePropertys();
    pendingTakeBack_ = 0;
}

// ---- lessons 1 and 2 ----

void TeachUtil::InitShowTeach1() {
    if (teachId_ != 1 || screensLeft_ <= 0) return;
    ShowMengLayer();
    if (screensLeft_ == 2) {
        const float s = U()->getScale();
        for (auto [frame, x] : {std::pair<const char*, float>{"teach_1_left.png", 200}, {"teach_1_right.png", 440}}) {
            eng::Sprite* hand = eng::Sprite::createWithSpriteFrameName(frame);
            if (!hand) continue;
            hand->setScale(s);
            hand->setPosition(P(x, 350));
            hand->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::FadeTo::create(1.0f, 100), eng::FadeTo::create(1.0f, 255))));
            teachLayer_->addChild(hand, 2);
        }
        if (eng::Sprite* cannon = eng::Sprite::createWithSpriteFrameName("teach_cannon.png")) {
            cannon->setScale(s);
            cannon->setPosition(P(320, 200));
            const eng::Size cs = cannon->getContentSize();
            for (int k = 0; k < kAimDots; ++k) {
                eng::Sprite* dot = eng::Sprite::createWithSpriteFrameName("teach_line_dot.png");
                if (!dot) break;
                dot->setPosition(eng::Vec2(cs.width / 2, cs.height + kAimDotStep * float(k)));
                cannon->addChild(dot);
            }
            cannon->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::RotateTo::create(2.0f, 60), eng::RotateTo::create(2.0f, -60))));
            teachLayer_->addChild(cannon, 2);
        }
        ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_1_1"));
    } else {
        ShowHighlightRect("setup.png", P(320, 150));
        ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_1_2"));
    }
}

void TeachUtil::InitShowTeach2() {
    if (teachId_ != 2 || screensLeft_ <= 0) return;
    ShowMengLayer();
    if (screensLeft_ == 2) {
        ShowArrow(P(170, 330));
        ShowHighlightRect("cat.png", P(170, 230));
        ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_2_1"));
    } else {
        ShowHighlightRect("gameTopBackground.png", P(320, 860));
        ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_2_2"));
    }
}

// ---- prop lessons ----

void TeachUtil::InitShowTeachProperty(int pid) {
    // The units first and the bar turned to the prop's page, so the hole is
    // cut where the prop's button now is.
    FreeUnits(pid);
    PropertyUtil::instance()->UpdateProperty();
    ShowPage(PageOf(pid));
    ShowMengLayer();
    ShowPropButton(pid, P(80.0f + 100.0f * float(pid % 4), kPropButtonY));
    ShowNoticeInfo(DataModel::sharedDataModel()->GetStringFormat("teach_info_property_%d", pid));
}

void TeachUtil::InitShowTeachPropertyLX() {
    constexpr int kPid = 4;
    FreeUnits(kPid);
    if (PropertyInfoPtr info = BaseData::sharedBaseData()->GetPropertyInfo(kPid)) info->PIsTeach = 1;
    PropertyUtil::instance()->UpdateProperty();
    ShowMengLayer();
    ShowPropButton(kPid, P(78, kPropButtonY));
    const float s = U()->getScale();
    if (eng::Sprite* cannon = eng::Sprite::createWithSpriteFrameName("teach_cannon.png")) {
        cannon->setScale(s);
        cannon->setPosition(P(320, 200));
        cannon->setRotation(-45);
        teachLayer_->addChild(cannon, 2);
    }
    // The long line runs up-left from the cannon and bounces off the left wall.
    for (int n = 255; n >= -165; n -= 30) {
        eng::Sprite* dot = eng::Sprite::createWithSpriteFrameName("teach_line_dot.png");
        if (!dot) break;
        dot->setScale(s);
        dot->setPosition(P(float(std::abs(n)), float(525 - n)));
        teachLayer_->addChild(dot, 2);
    }
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_property_4"));
}

void TeachUtil::InitShowTeachPropertyBHZ() {
    constexpr int kPid = 8;
    FreeUnits(kPid);
    PropertyUtil::instance()->UpdateProperty();
    ShowMengLayer();
    ShowPropButton(kPid, P(480, kPropButtonY));
    ShowHighlightRect("teach_container_cover.png", P(64, 100));
    ShowHighlightRect("teach_container_cover.png", P(580, 100));
    // The covers' own line: the rainbow bubble's would explain the wrong prop.
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_property_8"));
}

// ---- bubble lessons ----

// Stones, venom and deduction bubbles sit anywhere on the board: their lessons
// light the whole band of rows down to row 9.
void TeachUtil::ShowBoardBandLesson(const char* textKey) {
    ShowMengLayer();
    ShowHighlightRect("gameTopBackground.png", eng::Vec2(320 * U()->getCoordinateScaleX(), Cell(9, 0).y));
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString(textKey));
}

void TeachUtil::InitShowTeachStoneBubble() { ShowBoardBandLesson("teach_info_9"); }

void TeachUtil::InitShowTeachIceBubble() {
    ShowMengLayer();
    for (int col : {1, 5, 7}) ShowHighlightRect("btn_music_off.png", Cell(6, col));
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_10"));
}

void TeachUtil::InitShowTeachDensefogBubble() {
    ShowMengLayer();
    ShowHighlightRect("bubble_densefog.png", Cell(7, 4));
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_12"));
}

void TeachUtil::InitShowTeachCurseBubble() {
    ShowMengLayer();
    // Over the two curse bubbles of row 5 themselves.
    ShowHighlightRect("btn_music_off.png", Cell(5, 2));
    ShowHighlightRect("btn_music_off.png", Cell(5, 7));
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_13"));
}

void TeachUtil::InitShowTeachVenomBubble() { ShowBoardBandLesson("teach_info_14"); }

void TeachUtil::InitShowTeachDeductionBubble() { ShowBoardBandLesson("teach_info_15"); }

void TeachUtil::InitShowTeachBlastBubble() {
    ShowMengLayer();
    for (int col : {1, 5, 8}) ShowHighlightRect("btn_music_off.png", Cell(7, col));
    ShowNoticeInfo(DataModel::sharedDataModel()->GetString("teach_info_16"));
}

// ---- drawing steps ----

void TeachUtil::ShowMengLayer() {
    if (!teachLayer_) {
        teachLayer_ = eng::Layer::create();
        teachLayer_->retain();
    }
    teachLayer_->setVisible(true);
    isTeaching_ = true;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    mengLayer_ = eng::RenderTexture::create(int(win.width), int(win.height));
    if (!mengLayer_) {
        eng::Log("TeachUtil: no render texture for the lesson's darkness\n");
        return;
    }
    mengLayer_->setPosition(P(320, 480));
    mengLayer_->clear(0, 0, 0, kDarkness);
    teachLayer_->addChild(mengLayer_, 0);
}

void TeachUtil::ShowHighlightRect(const std::string& frame, const eng::Vec2& point) {
    ShowHighlightRect(frame, point, U()->getScaleX());
}

void TeachUtil::ShowHighlightRect(const std::string& frame, const eng::Vec2& point, float scale) {
    if (!mengLayer_) return;
    eng::Sprite* hole = eng::Sprite::createWithSpriteFrameName(frame);
    if (!hole) {
        eng::Log("TeachUtil: no frame %s for a lesson's hole\n", frame.c_str());
        return;
    }
    hole->setPosition(point);
    hole->setScale(scale);
    // Where the sprite is opaque the darkness goes: the hole has its shape.
    hole->setBlendMode(eng::BlendMode::Erase);
    mengLayer_->begin();
    mengLayer_->visitNode(hole);
    mengLayer_->end();
}

void TeachUtil::ShowNoticeInfo(const std::string& text) {
    if (!teachLayer_) return;
    eng::Sprite* cat = eng::Sprite::createWithSpriteFrameName("cat_teach.png");
    if (!cat) {
        eng::Log("TeachUtil: no frame cat_teach.png\n");
        return;
    }
    cat->setScale(U()->getScale());
    cat->setPosition(P(100, 550));
    const eng::Size cs = cat->getContentSize();
    if (eng::Scale9Sprite* bubble =
            eng::Scale9Sprite::createWithSpriteFrameName("teach_info_background.png", kBubbleCaps)) {
        bubble->setContentSize(eng::Size(475, 310));
        bubble->setAnchorPoint(eng::Vec2(0, 0.5f));
        bubble->setPosition(eng::Vec2(cs.width - 50, cs.height / 2 + 30));
        cat->addChild(bubble, 1);
    }
    // Lines break between any two Chinese characters and at the spaces of
    // English, so no English word is cut in two.
    if (eng::LabelBMFont* label = eng::LabelBMFont::create(text, "fnt/teach.fnt", kTextWidth, eng::TextAlignment::Left)) {
        label->setAnchorPoint(eng::Vec2(0, 0.5f));
        label->setPosition(eng::Vec2(cs.width - 5, cs.height / 2));
        cat->addChild(label, 2);
    }
    // Out of the way of what the lesson shows.
    switch (teachId_) {
        case 9: case 14: case 15: cat->setPosition(P(100, 650)); break;
        case 11: case 16: cat->setPosition(P(100, 740)); break;
        // Below the curses: up top the bubble would cover row 5.
        case 12: case 13: cat->setPosition(P(100, 300)); break;
        default: break;
    }
    teachLayer_->addChild(cat, 3);
}

// ---- helpers ----

void TeachUtil::ClearLayer() {
    mengLayer_ = nullptr;
    if (!teachLayer_) return;
    teachLayer_->removeAllChildrenWithCleanup(true);
    teachLayer_->setVisible(false);
}

void TeachUtil::UnloadSheet() {
    eng::TextureCache::getInstance()->removeTextureForKey(kTexture);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    DataModel::sharedDataModel()->RemoveResource(kSheet);
}

void TeachUtil::FreeUnits(int pid) {
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    PropertyInfoPtr info = data->GetPropertyInfo(pid);
    BaseDao* dao = BaseDao::instance();
    if (info && info->PIsTeach) {
        dao->AddProperty(1, pid);
    } else {
        dao->AddProperty(2, pid);
        dao->UpdatePropertyTeach(pid);
    }
    data->LoadGamePropertys();
    lentProp_ = pid;
}

void TeachUtil::ShowArrow(const eng::Vec2& point) {
    eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("teach_arrow.png");
    if (!arrow || !teachLayer_) return;
    arrow->setScale(U()->getScale());
    arrow->setAnchorPoint(eng::Vec2(0.5f, 0));
    arrow->setPosition(point);
    arrow->runAction(eng::RepeatForever::create(eng::JumpBy::create(2.0f, eng::Vec2(0, 0), -30, 2)));
    teachLayer_->addChild(arrow, 2);
}

void TeachUtil::ShowPropButton(int pid, const eng::Vec2& fallback) {
    // The bar decides where the prop's button is (and how big its tile is
    // drawn); without the button on screen, the bar's usual place.
    eng::Vec2 centre = fallback;
    float scale = U()->getScaleX();
    float top = fallback.y + 44.0f * scale;
    GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
    PropertyItem* cell = bar ? bar->ItemFor(pid) : nullptr;
    if (cell && cell->getFace() && cell->isVisible()) {
        eng::Node* face = cell->getFace();
        centre = face->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 edge = face->convertToWorldSpace(eng::Vec2(PropertyItem::kTileArt / 2, 0));
        // A little larger than the tile, so its rim shows in the light too.
        scale = (edge.x - centre.x) * 2 / PropertyItem::kTileArt * kButtonHoleMargin;
        top = centre.y + PropertyItem::kTileArt / 2 * scale;
    }
    ShowArrow(eng::Vec2(centre.x, top + kArrowLift * U()->getScaleY()));
    ShowHighlightRect("item_background.png", centre, scale);
}

int TeachUtil::PageOf(int pid) const {
    if (GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite()) {
        const auto& props = bar->getProps();
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i] && props[i]->ID == pid) return int(i) / kPropsPerPage + 1;
    }
    return pid / kPropsPerPage;
}

void TeachUtil::RefreshUnlessTapped(int pid) {
    // A tap on the prop's own button used it: refreshing would undo its
    // in-use state.
    if (isTouchProperty_ && touchPropertyID_ == pid) return;
    PropertyUtil::instance()->UpdateProperty(pid);
}

void TeachUtil::ShowPage(int page) {
    PropertyUtil::instance()->ShowPropertyIndex(page);
}
