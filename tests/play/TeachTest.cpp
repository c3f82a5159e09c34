// The lessons on the game screen, driven by touches through the real touch
// dispatcher: each lesson's screens in order on its level, which touches a
// lesson keeps and which go on to play, the second screens of the first two
// levels at their moments, the free units of the prop lessons, leaving a level
// during a lesson, the holes in the darkness, and screenshots of every screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/RenderRecording.h"
#include "engine/Renderer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/OpenLevel.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"
#include "ui/ExitGameNoticeDialog.h"
#include "ui/GamePropertySprite.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NoticeDialog.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace play {
namespace {

// A tap on the top bar: it neither aims nor presses a button, so all it does
// under a lesson is dismiss it.
const eng::Vec2 kTopBar(200, 930);
constexpr uint8_t kDarkAlpha = 153;  // 0.6 of full

struct Lesson {
    int id;
    int level;              // the shipped level that teaches it (10 teaches nothing: set for the case)
    std::vector<const char*> keys;  // the screens shown one after the other
    int prop;               // the prop it hands out (0 for none)
};
// Every lesson the game has. Prop lessons 5, 6, 7, 8 and 10 belong to levels
// 11 to 15; until those ship, level 10 (which teaches nothing) stands in.
const std::vector<Lesson>& Lessons() {
    static const std::vector<Lesson> all = {
        {1, 1, {"teach_info_1_1"}, 0},
        {2, 2, {"teach_info_2_1"}, 0},
        {5, 10, {"teach_info_property_4"}, 4},
        {6, 10, {"teach_info_property_5"}, 5},
        {7, 10, {"teach_info_property_7"}, 7},
        {8, 10, {"teach_info_property_8"}, 8},
        {9, 5, {"teach_info_9", "teach_info_property_6"}, 6},
        {10, 10, {"teach_info_property_9"}, 9},
        {11, 3, {"teach_info_10", "teach_info_property_10"}, 10},
        {12, 4, {"teach_info_12", "teach_info_property_11"}, 11},
        {13, 6, {"teach_info_13", "teach_info_property_12"}, 12},
        {14, 8, {"teach_info_14", "teach_info_property_13"}, 13},
        {15, 9, {"teach_info_15"}, 0},
        {16, 7, {"teach_info_16"}, 0},
    };
    return all;
}
class TeachTest : public PlayFixture {
protected:
    ~TeachTest() override { DataModel::SetLanguage("zh"); }

    static TeachUtil* Teach() { return TeachUtil::sharedTeachUtil(); }
    static int Owned(int id) { return BaseDao::instance()->GetPropertyCount(id, 0); }
    static int TaughtInSave(int id) {
        PropertyDictPtr props = BaseDao::instance()->ListPropertys();
        if (!props) return -1;
        auto it = props->find(id);
        return it == props->end() ? -1 : it->second->PIsTeach;
    }

    // Opens `level` teaching `lesson` (its own lesson when -1), every prop of
    // the bar unlocked so each lesson finds its prop's button, and runs until
    // the lesson is up.
    void OpenTeaching(int level, int lesson = -1) {
        BaseData::sharedBaseData()->LoadGamePropertys();
        for (int id = 4; id <= 13; ++id)
            if (PropertyInfoPtr info = BaseData::sharedBaseData()->GetPropertyInfo(id)) info->MinLevel = 1;
        std::string error;
        ASSERT_TRUE(OpenLevelDirectly(level, error)) << error;
        if (lesson >= 0) BaseData::sharedBaseData()->getLevelData()->setTeachId(lesson);
        RunThroughPreLevelNotice();
        StepFrames(3);
    }
    void TapTopBar() {
        Tap(kTopBar.x, kTopBar.y);
        StepFrames(1);
    }
    void TapNode(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        const eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
        Tap(p.x, p.y);
        StepFrames(1);
    }
    // An aiming drag well away from the cat, the buttons and the bar.
    void AimAndLift() { Drag(320, 420, 260, 520, 6); }

    static std::string Said() {
        eng::Layer* layer = Teach()->getTeachLayer();
        if (!layer) return "";
        for (eng::Node* n : layer->getChildren())
            for (eng::Node* c : n->getChildren())
                if (auto* label = dynamic_cast<eng::LabelBMFont*>(c)) return label->getString();
        return "";
    }
    static std::string Text(const char* key) { return DataModel::sharedDataModel()->GetString(key); }
    static bool OverlayUp() {
        eng::Layer* layer = Teach()->getTeachLayer();
        return layer && layer->getParent() && layer->isVisible() && Teach()->getMengLayer() &&
               Teach()->getMengLayer()->getParent() == layer;
    }
    static bool NothingLeftOnScreen() {
        eng::Layer* layer = Teach()->getTeachLayer();
        return !layer || !layer->isVisible() || layer->getChildren().empty();
    }
    static bool SheetLoaded() {
        return DataModel::sharedDataModel()->CheckResourceLoad(TeachUtil::kSheet) ||
               eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("cat_teach.png") != nullptr;
    }

    // The darkness's alpha at a screen point (its texture is as large as the window).
    static int DarknessAt(const eng::Vec2& p) {
        eng::RenderTexture* dark = Teach()->getMengLayer();
        eng::Renderer* r = eng::Director::getInstance()->getRenderer();
        if (!dark || !r) return -1;
        r->pushTarget(dark->getTexture());
        SDL_Surface* s = r->readPixels();
        r->popTarget();
        if (!s) return -1;
        const int x = int(p.x), y = s->h - 1 - int(p.y);
        int alpha = -1;
        if (x >= 0 && y >= 0 && x < s->w && y < s->h)
            alpha = static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
        SDL_FreeSurface(s);
        return alpha;
    }
    static PropertyItem* PropCell(int id) {
        GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
        return bar ? bar->ItemFor(id) : nullptr;
    }
    static eng::Vec2 CentreOfFace(PropertyItem* cell) { return cell->getFace()->convertToWorldSpace(eng::Vec2(0, 0)); }
};

// Each lesson on its level: its screens come up in order over the game, each
// says its own text, a finger that tries to aim only dismisses the screen,
// and once the last screen goes, nothing of the lesson is left and its sheet
// is unloaded. Lessons 1 and 2 keep their sheet for the second screen the
// game shows later.
TEST_F(TeachTest, EachLessonShowsItsScreensInOrderAndKeepsTheTouchesThatDismissThem) {
    for (const Lesson& lesson : Lessons()) {
        SCOPED_TRACE("lesson " + std::to_string(lesson.id));
        Relaunch();
        OpenTeaching(lesson.level, lesson.level == 10 ? lesson.id : -1);
        EXPECT_EQ(Teach()->getTeachId(), lesson.id);
        for (size_t i = 0; i < lesson.keys.size(); ++i) {
            SCOPED_TRACE(lesson.keys[i]);
            ASSERT_TRUE(Teach()->getIsTeaching());
            EXPECT_TRUE(OverlayUp());
            EXPECT_TRUE(SheetLoaded());
            EXPECT_EQ(Said(), Text(lesson.keys[i]));
            if (lesson.id == 2) {
                TapTopBar();
                continue;
            }
            const int fired = GameView::sharedGameView()->getShotsFired();
            AimAndLift();
            EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired) << "the dismissing touch fired";
            EXPECT_FALSE(GameControl::sharedGameControl()->getTouchActive());
        }
        StepFrames(2);
        EXPECT_FALSE(Teach()->getIsTeaching());
        EXPECT_TRUE(NothingLeftOnScreen());
        const bool later = lesson.id == 1 || lesson.id == 2;
        EXPECT_EQ(SheetLoaded(), later) << (later ? "the second screen needs the sheet" : "the sheet stays loaded");
        EXPECT_EQ(eng::TextureCache::getInstance()->textureForKey(TeachUtil::kTexture) != nullptr, later);
    }
}

// The first screen of lesson 1 goes as soon as the finger is down and that
// touch does not aim; the first screen of lesson 2 lets the same touch play.
TEST_F(TeachTest, TheFirstLessonKeepsTheTouchThatDismissesItTheSecondLetsItPlay) {
    const struct {
        int level;
        bool plays;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Relaunch();
        OpenTeaching(c.level);
        ASSERT_TRUE(Teach()->getIsTeaching());
        const int fired = GameView::sharedGameView()->getShotsFired();
        Drag(320, 420, 260, 520, 6);
        EXPECT_FALSE(OverlayUp());
        EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired + (c.plays ? 1 : 0));
        EXPECT_FALSE(Teach()->getIsTeaching());
        EXPECT_EQ(Teach()->getScreensLeft(), 1);
    }
}

// A window draws again only what changed. Under lesson 1 the teaching
// cannon swings with its dots, the arrows bounce and the rest stands still:
// a frame draws those, a small part of the window, not the speech bubble
// and the board they pass over.
TEST_F(TeachTest, ALessonsAnimationRedrawsOnlyWhatMoves) {
    OpenTeaching(1);
    ASSERT_TRUE(OverlayUp());
    backend()->setSkipUnchangedFrames(true);
    StepFrames(2);
    eng::Director* director = eng::Director::getInstance();
    const float window = 640.0f * 960.0f;
    float most = 0, total = 0;
    const unsigned long partialBefore = director->getPartialFrames();
    for (int i = 0; i < 60; ++i) {
        StepFrames(1);
        std::vector<eng::Rect> changed;
        ASSERT_TRUE(director->getRenderer()->getChangedRects(changed)) << "frame " << i;
        float area = 0;
        for (const eng::Rect& r : changed) area += r.size.width * r.size.height;
        most = std::max(most, area);
        total += area;
    }
    EXPECT_EQ(director->getPartialFrames() - partialBefore, 60u) << "every frame moves, every frame in part";
    EXPECT_LT(total / 60.0f, 0.12f * window) << "on average";
    EXPECT_LT(most, 0.2f * window);
}

// Under a lesson the board stands still behind the darkness: the board and
// the darkness are drawn once into a picture of their own, which a frame
// drawn in part copies, so each part draws little more than what moves over
// the darkness. What still moves under it (the cat at the cannon) is mended
// in. Every frame shows what a full redraw would.
TEST_F(TeachTest, UnderALessonTheBoardAndItsDarknessAreDrawnOnceAndFramesMatchAFullRedraw) {
    OpenTeaching(1);
    ASSERT_TRUE(OverlayUp());
    backend()->setSkipUnchangedFrames(true);
    StepFrames(10);
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* renderer = director->getRenderer();
    const auto pixels = testsupport::WindowPixels;
    size_t draws = 0, parts = 0;  // whole-window pictures drawn, parts drawn
    for (int i = 0; i < 90; ++i) {
        eng::RenderRecording recording;
        renderer->setRecording(&recording);
        StepFrames(1);
        renderer->setRecording(nullptr);
        std::vector<eng::Rect> changed;
        ASSERT_TRUE(renderer->getChangedRects(changed)) << "frame " << i;
        parts += changed.size();
        // Whole-window pictures: the background, the darkness, or the picture of both.
        for (const eng::RenderCall& call : recording.calls)
            draws += call.kind == eng::RenderCall::Copy && call.dst.w >= 640 && call.dst.h >= 960;
        if (i % 15 != 14) continue;
        EXPECT_GT(renderer->getStillLayerDraws(), 100u) << "frame " << i << ": the board's bubbles and the darkness";
        director->pause();
        const std::vector<uint8_t> economical = pixels();
        backend()->setSkipUnchangedFrames(false);
        StepFrames(1);
        const std::vector<uint8_t> full = pixels();
        backend()->setSkipUnchangedFrames(true);
        director->resume();
        ASSERT_FALSE(economical.empty());
        ASSERT_TRUE(economical == full) << "frame " << i;
    }
    // One whole-window picture a part (two before: the background and the
    // darkness), and a few more where the cat's mends draw under the darkness.
    EXPECT_LT(double(draws), 1.25 * double(parts)) << draws << " whole-window pictures in " << parts << " parts";
}

// Keys do not play under a lesson: turning and swapping do nothing, fire
// and confirm dismiss the screen as a tap would, and fire nothing.
TEST_F(TeachTest, KeysUnderALessonOnlyDismissIt) {
    OpenTeaching(1);
    ASSERT_TRUE(Teach()->getIsTeaching());
    auto press = [this](eng::Key key) {
        eng::KeyRouter::keyDown(key, 0);
        eng::KeyRouter::keyUp(key);
        StepFrames(1);
    };
    const float angle = GameControl::sharedGameControl()->getKeyAngle();
    press(eng::Key::Left);
    press(eng::Key::Swap);
    EXPECT_TRUE(Teach()->getIsTeaching());
    EXPECT_EQ(GameControl::sharedGameControl()->getKeyAngle(), angle);
    const int fired = GameView::sharedGameView()->getShotsFired();
    press(eng::Key::Fire);
    EXPECT_FALSE(Teach()->getIsTeaching());
    EXPECT_EQ(Teach()->getScreensLeft(), 1);
    EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired);
    press(eng::Key::Fire);
    EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired + 1) << "with the lesson gone, fire plays";
}

// Lesson 1's second screen comes when 29 shots are left, over the shot counter,
// and only then; it keeps the touch that dismisses it.
TEST_F(TeachTest, LevelOneExplainsTheShotCounterAtTwentyNineShotsLeft) {
    OpenTeaching(1);
    ASSERT_EQ(Board()->BoardLevelData()->getShootBubbleCount(), 30);
    TapTopBar();
    ASSERT_FALSE(Teach()->getIsTeaching());
    for (int i = 0; i < 600 && !TurnOpen(); ++i) StepFrames(1);
    Drag(320, 420, 260, 520, 6);
    for (int i = 0; i < 600 && !TurnOpen(); ++i) StepFrames(1);
    ASSERT_EQ(Board()->BoardLevelData()->getShootBubbleCount(), 29);
    ASSERT_TRUE(Teach()->getIsTeaching());
    EXPECT_EQ(Said(), Text("teach_info_1_2"));
    const eng::Vec2 counter = Util::sharedUtil()->GetCCPoint(320, 150);
    EXPECT_EQ(DarknessAt(counter), 0) << "the counter shows through";
    EXPECT_EQ(DarknessAt(Util::sharedUtil()->GetCCPoint(320, 600)), kDarkAlpha);
    const int fired = GameView::sharedGameView()->getShotsFired();
    AimAndLift();
    EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired);
    EXPECT_FALSE(Teach()->getIsTeaching());
    EXPECT_FALSE(SheetLoaded()) << "the lesson is over";
    for (int i = 0; i < 600 && !TurnOpen(); ++i) StepFrames(1);
    AimAndLift();
    for (int i = 0; i < 600 && !TurnOpen(); ++i) StepFrames(1);
    EXPECT_EQ(Board()->BoardLevelData()->getShootBubbleCount(), 28);
    EXPECT_FALSE(Teach()->getIsTeaching()) << "shown once";
}

// Lesson 2's second screen comes with the first vacancy notice of level 2,
// over the top of the board.
TEST_F(TeachTest, LevelTwoExplainsTheTopRowWithTheFirstVacancyNotice) {
    OpenTeaching(2);
    TapTopBar();
    ASSERT_FALSE(Teach()->getIsTeaching());
    int shots = 0;
    while (!Teach()->getIsTeaching() && !GameView::sharedGameView()->IsLevelDecided() && shots < 60) {
        for (int i = 0; i < 1200 && !TurnOpen() && !Teach()->getIsTeaching(); ++i) StepFrames(1);
        if (Teach()->getIsTeaching() || !TurnOpen()) break;
        Aim aim;
        ASSERT_TRUE(ChooseAim(aim, NodesToAvoid()));
        Drag(aim.from.x, aim.from.y, aim.to.x, aim.to.y, 8);
        ++shots;
    }
    ASSERT_TRUE(Teach()->getIsTeaching()) << "no vacancy in " << shots << " shots";
    EXPECT_GT(Board()->getVacantPositionCount(), 0);
    EXPECT_EQ(Said(), Text("teach_info_2_2"));
    const eng::Vec2 top = Util::sharedUtil()->GetCCPoint(320, 860);
    EXPECT_EQ(DarknessAt(top), 0);
    EXPECT_EQ(DarknessAt(Util::sharedUtil()->GetCCPoint(320, 500)), kDarkAlpha);
    TapTopBar();
    EXPECT_FALSE(Teach()->getIsTeaching());
    EXPECT_FALSE(SheetLoaded());
}

// The first run of a prop's lesson gives 2 units and marks the prop taught in
// the save; every later run gives 1.
TEST_F(TeachTest, PropLessonsGiveTwoUnitsTheFirstTimeAndOneLater) {
    for (const Lesson& lesson : Lessons()) {
        if (!lesson.prop) continue;
        SCOPED_TRACE("lesson " + std::to_string(lesson.id));
        Relaunch();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run ? "again" : "first");
            const int at = Owned(lesson.prop);
            OpenTeaching(lesson.level, lesson.level == 10 ? lesson.id : -1);
            // A bubble lesson first explains its bubble, then hands out the prop.
            if (lesson.keys.size() == 2) {
                EXPECT_EQ(Owned(lesson.prop), at) << "nothing before the prop's screen";
                TapTopBar();
            }
            ASSERT_TRUE(Teach()->getIsTeaching());
            EXPECT_EQ(Said(), Text(lesson.keys.back()));
            EXPECT_EQ(Owned(lesson.prop), at + (run ? 1 : 2));
            EXPECT_EQ(TaughtInSave(lesson.prop), 1);
            EXPECT_EQ(BaseData::sharedBaseData()->GetPropertyInfo(lesson.prop)->PIsTeach, 1);
            TapTopBar();
            StepFrames(30);
        }
    }
}

// Dismissing a prop lesson by tapping the prop's own button uses the prop
// once (the tap did); tapping anywhere else has the lesson use it.
TEST_F(TeachTest, TappingThePropsButtonToDismissUsesItOnceTappingElsewhereHasTheLessonUseIt) {
    for (bool onButton : {true, false}) {
        SCOPED_TRACE(onButton ? "on the button" : "elsewhere");
        Relaunch();
        OpenTeaching(10, 6);
        ASSERT_TRUE(Teach()->getIsTeaching());
        const int granted = Owned(5);
        ASSERT_EQ(granted, 2);
        PropertyItem* cell = PropCell(5);
        ASSERT_NE(cell, nullptr);
        const int clicks = Played("music/click_property.mp3");
        if (onButton) {
            const eng::Vec2 p = CentreOfFace(cell);
            Tap(p.x, p.y);
        } else {
            Tap(kTopBar.x, kTopBar.y);
        }
        StepFrames(30);
        EXPECT_FALSE(Teach()->getIsTeaching());
        EXPECT_EQ(Played("music/click_property.mp3"), clicks + 1) << "used exactly once";
        EXPECT_EQ(Owned(5), granted - 1);
        EXPECT_EQ(Board()->getCurrentReadyBubble()->getbubbleType(), BubbleType::Rainbow);
        CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice);
        EXPECT_TRUE(!notice || !notice->getParent()) << "no second use refused as already in use";
    }
}

// The prop lessons point at the prop's own button in the bar: the arrow above
// it, the hole over it in the tile's shape, the darkness everywhere else.
TEST_F(TeachTest, PropLessonsCutTheirHoleOverThePropsButton) {
    for (const Lesson& lesson : Lessons()) {
        if (!lesson.prop) continue;
        SCOPED_TRACE("lesson " + std::to_string(lesson.id));
        Relaunch();
        OpenTeaching(lesson.level, lesson.level == 10 ? lesson.id : -1);
        if (lesson.keys.size() == 2) TapTopBar();
        ASSERT_TRUE(Teach()->getIsTeaching());
        PropertyItem* cell = PropCell(lesson.prop);
        ASSERT_NE(cell, nullptr);
        const eng::Vec2 c = CentreOfFace(cell);
        EXPECT_GT(c.x, 20);
        EXPECT_LT(c.x, 620) << "the prop's page is turned to";
        EXPECT_EQ(DarknessAt(c), 0);
        EXPECT_EQ(DarknessAt(c + eng::Vec2(PropertyItem::kTile * 0.45f, 0)), 0) << "the tile's edge too";
        EXPECT_EQ(DarknessAt(c + eng::Vec2(PropertyItem::kTile * 1.1f, 0)), kDarkAlpha) << "not its neighbour";
        EXPECT_EQ(DarknessAt(c + eng::Vec2(0, 200)), kDarkAlpha);
        eng::Sprite* arrow = nullptr;
        for (eng::Node* n : Teach()->getTeachLayer()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(n))
                if (s->getAnchorPoint() == eng::Vec2(0.5f, 0)) arrow = s;
        ASSERT_NE(arrow, nullptr);
        EXPECT_NEAR(arrow->getPositionX(), c.x, 0.5f);
        EXPECT_GT(arrow->getPositionY(), c.y) << "above the button, pointing down";
    }
}

// On their own levels, with the props those levels unlock, the shield's and
// the net's lessons turn the bar to the prop's page without turning it past
// the last cell: the shelf stays full and the prop's cell is whole in view.
TEST_F(TeachTest, PropLessonsOnTheirLevelsKeepTheShelfFull) {
    for (int lessonId : {13, 14}) {
        const Lesson& lesson = *std::find_if(Lessons().begin(), Lessons().end(),
                                             [lessonId](const Lesson& l) { return l.id == lessonId; });
        SCOPED_TRACE("lesson " + std::to_string(lesson.id));
        Relaunch();
        std::string error;
        ASSERT_TRUE(OpenLevelDirectly(lesson.level, error)) << error;
        RunThroughPreLevelNotice();
        StepFrames(3);
        TapTopBar();  // the bubble's screen; then the prop's
        ASSERT_TRUE(Teach()->getIsTeaching());
        ASSERT_EQ(Said(), Text(lesson.keys.back()));
        GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
        CCGridView* grid = bar->getGridView();
        ASSERT_GT(bar->getProps().size(), 4u) << "the prop is on the second page";
        const float end = grid->getViewSize().width - grid->getContainerSize().width;
        EXPECT_GE(grid->getContentOffset().x, end);
        EXPECT_LE(grid->getContentOffset().x, 0);
        PropertyItem* cell = PropCell(lesson.prop);
        ASSERT_NE(cell, nullptr);
        const float x = cell->convertToWorldSpace(eng::Vec2()).x;
        EXPECT_GE(x - 50, 30);
        EXPECT_LE(x + 50, 610);
    }
}

// The holes take the shape of the sprite they are cut with: clear where it is
// opaque (the middle of a round button), dark beside it (the box's corner).
TEST_F(TeachTest, HolesAreClearWhereTheSpriteIsOpaqueAndDarkElsewhere) {
    OpenTeaching(3);  // ice: three round holes on row 6
    ASSERT_TRUE(Teach()->getIsTeaching());
    // Where the bubble at (row, col) is on screen.
    auto bubbleAt = [this](int row, int col) {
        auto* b = Board()->getBubbleDictionary()->get<BaseBubble>(row * 11 + col);
        return b ? b->getParent()->convertToWorldSpace(b->getPosition()) : eng::Vec2(-100, -100);
    };
    for (int col : {1, 5, 7}) {
        SCOPED_TRACE("column " + std::to_string(col));
        const eng::Vec2 c = bubbleAt(6, col);
        EXPECT_EQ(DarknessAt(c), 0) << "over the ice bubble";
        EXPECT_EQ(DarknessAt(c + eng::Vec2(20, 0)), 0);
        EXPECT_EQ(DarknessAt(c + eng::Vec2(34, 34)), kDarkAlpha) << "the round hole leaves its box's corner dark";
    }
    EXPECT_EQ(DarknessAt(bubbleAt(6, 3)), kDarkAlpha) << "an ice bubble not pointed at";
}

// Leaving the level during a lesson, by giving up or by starting again,
// leaves no darkness, cat or sheet behind; giving up hands back the unit the
// lesson lent, and the next level without a lesson shows nothing.
TEST_F(TeachTest, LeavingDuringALessonLeavesNothingBehind) {
    for (int kind : {ExitGameNoticeDialog::kLeaveLevel, ExitGameNoticeDialog::kReplayLevel}) {
        SCOPED_TRACE(kind == ExitGameNoticeDialog::kLeaveLevel ? "giving up" : "starting again");
        Relaunch();
        OpenTeaching(10, 6);
        ASSERT_TRUE(Teach()->getIsTeaching());
        ASSERT_EQ(Owned(5), 2);
        if (kind == ExitGameNoticeDialog::kLeaveLevel) {
            PressBack();
        } else {
            DialogFactory::GetInstance()->ShowExitGameNoticeDialog(Screen()->getGameLayer(), kind);
        }
        StepFrames(60);
        auto* question =
            static_cast<ExitGameNoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice));
        ASSERT_NE(question, nullptr);
        ASSERT_NE(question->getParent(), nullptr) << "the question is asked over the lesson";
        TapNode(question->getButton(ExitGameNoticeDialog::kYes));
        StepFrames(30);
        EXPECT_EQ(Screen()->getParent(), nullptr) << "the level was left";
        EXPECT_FALSE(Teach()->getIsTeaching());
        EXPECT_TRUE(NothingLeftOnScreen());
        EXPECT_FALSE(SheetLoaded());
        EXPECT_EQ(Owned(5), kind == ExitGameNoticeDialog::kLeaveLevel ? 1 : 2);

        OpenTeaching(10);
        EXPECT_FALSE(Teach()->getIsTeaching()) << "level 10 teaches nothing";
        EXPECT_TRUE(NothingLeftOnScreen());
    }
}

// A level that teaches nothing shows no lesson and never loads the lesson sheet.
TEST_F(TeachTest, ALevelWithoutALessonShowsNothingAndLoadsNoSheet) {
    OpenTeaching(10);
    ASSERT_EQ(BaseData::sharedBaseData()->getLevelData()->getTeachId(), 0);
    StepFrames(30);
    EXPECT_FALSE(Teach()->getIsTeaching());
    EXPECT_EQ(Teach()->getTeachLayer(), nullptr);
    EXPECT_FALSE(SheetLoaded());
    EXPECT_EQ(eng::TextureCache::getInstance()->textureForKey(TeachUtil::kTexture), nullptr);
    const int fired = GameView::sharedGameView()->getShotsFired();
    AimAndLift();
    EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired + 1);
}

// The first lesson of each kind is on the first level that needs it, and a
// prop's lesson is on the level the prop unlocks at.
TEST_F(TeachTest, ShippedLevelsTeachWhatTheyFirstNeed) {
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    for (const Lesson& lesson : Lessons()) {
        if (lesson.level == 10) continue;  // waiting for levels 11 to 15
        SCOPED_TRACE("lesson " + std::to_string(lesson.id));
        LevelDataPtr level = data->GetLevelData(lesson.level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getTeachId(), lesson.id);
        if (lesson.prop) {
            EXPECT_EQ(data->GetPropertyInfo(lesson.prop)->MinLevel, lesson.level);
        }
    }
    for (int id = 4; id <= 13; ++id) {
        const int unlock = data->GetPropertyInfo(id)->MinLevel;
        LevelDataPtr level = data->GetLevelData(unlock);
        if (!level || level->getBubbleAtArray().empty()) continue;  // a level still to come
        bool taught = false;
        for (const Lesson& l : Lessons()) taught = taught || (l.prop == id && l.id == level->getTeachId());
        EXPECT_TRUE(taught) << "prop " << id << " unlocks on level " << unlock << " without its lesson";
    }
}

// Every lesson's line fits the speech bubble in both languages: no wider than
// the text width and no taller than the cream under the bubble's header.
TEST_F(TeachTest, EveryLineFitsTheSpeechBubble) {
    for (const char* lang : {"zh", "en"}) {
        DataModel::SetLanguage(lang);
        Relaunch();
        std::vector<std::string> keys = {"teach_info_1_1", "teach_info_1_2", "teach_info_2_1", "teach_info_2_2",
                                         "teach_info_9",   "teach_info_10",  "teach_info_12",  "teach_info_13",
                                         "teach_info_14",  "teach_info_15",  "teach_info_16"};
        for (int p = 4; p <= 13; ++p) keys.push_back("teach_info_property_" + std::to_string(p));
        for (const std::string& key : keys) {
            SCOPED_TRACE(std::string(lang) + " " + key);
            const std::string text = Text(key.c_str());
            ASSERT_FALSE(text.empty());
            eng::LabelBMFont* label = eng::LabelBMFont::create(text, "fnt/teach.fnt", 415, eng::TextAlignment::Left);
            ASSERT_NE(label, nullptr);
            EXPECT_LE(label->getContentSize().width, 415.5f);
            EXPECT_LE(label->getContentSize().height, 230.0f) << "more lines than the bubble holds";
        }
        EXPECT_FALSE(Logged("no glyph for"));
    }
}

// Every lesson screen in both languages, written to /tmp/teach_<lesson>_<screen>_<lang>.png.
TEST_F(TeachTest, Screenshots) {
    for (const char* lang : {"zh", "en"}) {
        DataModel::SetLanguage(lang);
        for (const Lesson& lesson : Lessons()) {
            Relaunch();
            OpenTeaching(lesson.level, lesson.level == 10 ? lesson.id : -1);
            std::vector<int> screens;
            for (size_t i = 0; i < lesson.keys.size(); ++i) {
                ASSERT_TRUE(Teach()->getIsTeaching()) << lesson.id;
                StepFrames(20);
                char name[64];
                std::snprintf(name, sizeof name, "/tmp/teach_%d_%zu_%s.png", lesson.id, i + 1, lang);
                EXPECT_TRUE(director()->saveScreenshot(name)) << name;
                TapTopBar();
            }
        }
        // The second screens of lessons 1 and 2, shown straight away.
        for (int lesson : {1, 2}) {
            Relaunch();
            OpenTeaching(lesson);
            TapTopBar();
            if (lesson == 1) {
                Teach()->InitShowTeach1();
            } else {
                Teach()->InitShowTeach2();
            }
            ASSERT_TRUE(Teach()->getIsTeaching());
            StepFrames(20);
            char name[64];
            std::snprintf(name, sizeof name, "/tmp/teach_%d_2_%s.png", lesson, lang);
            EXPECT_TRUE(director()->saveScreenshot(name)) << name;
        }
    }
}

}  // namespace
}  // namespace play
