// The props bar on the game screen, driven by taps through the real touch
// dispatcher: which props it lists, what each prop does to the board, the
// cannon and the field, what a use costs in the save, when a prop is refused,
// and how a prop with none left is offered for diamonds and used when bought.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/NormalBubble.h"
#include "bubbles/VenomBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/Touch.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/ContainerCoverSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/GuardnetSprite.h"
#include "gameplay/LineDotSprite.h"
#include "gameplay/LineSprite.h"
#include "gameplay/NumberSprite.h"
#include "gameplay/OpenLevel.h"
#include "gameplay/ShieldSprite.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tutorial/TeachUtil.h"
#include "tests/play/PlayFixture.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/CCGridView.h"
#include "ui/DialogFactory.h"
#include "ui/GamePropertySprite.h"
#include "ui/InfoDialogParts.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/MySprite.h"
#include "ui/NoticeDialog.h"
#include "ui/PropertyCountSprite.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace play {
namespace {

constexpr unsigned long kSettle = 45;  // a dialog's slide-in, the bar's, an effect's start

int CountBubbles(const std::function<bool(BaseBubble*)>& which) {
    int n = 0;
    for (const auto& e : BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary()->entries())
        if (which(static_cast<BaseBubble*>(e.value))) ++n;
    return n;
}
int StatuesCount(BubbleStatues s) {
    return CountBubbles([s](BaseBubble* b) {
        auto* n = dynamic_cast<NormalBubble*>(b);
        return n && n->getStatues() == s;
    });
}
BubbleType CannonKind() {
    BaseBubble* b = BaseDataBoard::sharedBaseDataBoard()->getCurrentReadyBubble();
    return b ? b->getbubbleType() : BubbleType::None;
}

class PropsBarTest : public PlayFixture {
protected:
    // The bar's own behaviour: no lesson hands out or uses props first.
    bool WithLessons() const override { return false; }
    bool WithAnalytics() const override { return true; }
    ~PropsBarTest() override { DataModel::SetLanguage("zh"); }

    static GamePropertySprite* Bar() { return PropertyUtil::instance()->getPropertySprite(); }
    static BaseData* Data() { return BaseData::sharedBaseData(); }
    static GameView* View() { return GameView::sharedGameView(); }
    static int Owned(int id) { return BaseDao::instance()->GetPropertyCount(id, -1); }
    static PropertyInfoPtr Info(int id) { return Data()->GetPropertyInfo(id); }

    // Opens `level` with every prop of the bar unlocked (their first levels
    // lowered in memory) and `stock` of each in the save.
    void OpenWithProps(int level, int stock) {
        Data()->LoadGamePropertys();
        for (int id = 4; id <= 13; ++id) {
            ASSERT_NE(Info(id), nullptr) << id;
            Info(id)->MinLevel = 1;
            if (stock > 0) BaseDao::instance()->AddProperty(stock, id);
        }
        OpenQuiet(level);
        ASSERT_NE(Bar(), nullptr);
        ASSERT_EQ(Bar()->getParent(), Screen()->getGameLayer());
    }
    // Opens `level` as a player who has had its lesson: the level's own
    // lesson would hand out and use props of its own.
    void OpenQuiet(int level) {
        std::string error;
        ASSERT_TRUE(OpenLevelDirectly(level, error)) << error;
        ASSERT_NE(Board()->BoardLevelData(), nullptr);
        Board()->BoardLevelData()->setTeachId(0);
        RunThroughPreLevelNotice();
        ASSERT_TRUE(Screen()->getLevelStarted()) << "level " << level << " never started";
        ASSERT_FALSE(TeachUtil::sharedTeachUtil()->getIsTeaching());
        StepFrames(kSettle);
    }
    // Turns the bar to the page that shows prop `id` and returns its cell.
    PropertyItem* Cell(int id) {
        const auto& props = Bar()->getProps();
        auto it = std::find_if(props.begin(), props.end(), [id](const PropertyInfoPtr& p) { return p->ID == id; });
        if (it == props.end()) return nullptr;
        const int index = int(it - props.begin());
        PropertyUtil::instance()->ShowPropertyIndex(index / 4 + 1);
        return Bar()->ItemFor(id);
    }
    // A finger on prop `id`'s cell.
    void TapProp(int id) {
        PropertyItem* cell = Cell(id);
        ASSERT_NE(cell, nullptr) << "no cell for prop " << id;
        const eng::Vec2 p = cell->convertToWorldSpace(eng::Vec2(0, 0));
        Tap(p.x, p.y);
        StepFrames(2);
    }
    static std::string NoticeShown() {
        CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice);
        auto* notice = static_cast<NoticeDialog*>(d && d->getParent() ? d : nullptr);
        return notice && notice->getMessageLabel() ? notice->getMessageLabel()->getString() : std::string();
    }
    static BuyPropertyDialog* BuyShown() {
        auto* d = static_cast<BuyPropertyDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty));
        return d && d->getParent() ? d : nullptr;
    }
    void CloseNotice() {
        if (NoticeShown().empty()) return;
        PressBack();
        StepFrames(kSettle);
    }
    std::string Reported() const { return testsupport::ReadFile(dataDir() + "analytics.log"); }
    void Shot(const std::string& name) { EXPECT_TRUE(director()->saveScreenshot("/tmp/props_" + name + ".png")); }
};

// ---- the list ------------------------------------------------------------

// Every prop the level has unlocked, then the next two locked ones in the
// bar's order; the locked cells show the lock and no icon or count.
TEST_F(PropsBarTest, ListsUnlockedPropsAndTheNextTwoLocked) {
    struct Case { int level; std::vector<int> shown; std::vector<int> locked; };
    for (const Case& c : {Case{1, {4, 5}, {4, 5}}, Case{3, {4, 5, 10}, {4, 5}},
                          Case{8, {4, 5, 6, 10, 11, 12, 13}, {4, 5}}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Relaunch();
        OpenQuiet(c.level);
        std::vector<int> shown;
        for (const PropertyInfoPtr& p : Bar()->getProps()) shown.push_back(p->ID);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Bar()->getGridView()->getContainerSize().width, 100.0f * float(c.shown.size()));
        for (int id : c.shown) {
            PropertyItem* cell = Cell(id);
            ASSERT_NE(cell, nullptr) << id;
            const bool locked = std::find(c.locked.begin(), c.locked.end(), id) != c.locked.end();
            EXPECT_EQ(cell->getLocked(), locked) << id;
            EXPECT_EQ(cell->getLockSprite() && cell->getLockSprite()->isVisible(), locked) << id;
            EXPECT_EQ(cell->getIconSprite() && cell->getIconSprite()->isVisible(), !locked) << id;
            // None owned: the "+" that offers more.
            EXPECT_EQ(cell->getPlusSprite() && cell->getPlusSprite()->isVisible(), !locked) << id;
        }
    }
}

// A locked prop is not used when tapped, even with some in stock: it says the
// level that brings it.
TEST_F(PropsBarTest, LockedPropSaysTheLevelThatOpensIt) {
    BaseDao::instance()->AddProperty(2, 4);
    OpenQuiet(3);
    ASSERT_TRUE(Cell(4)->getLocked());
    TapProp(4);
    StepFrames(kSettle);
    EXPECT_EQ(Owned(4), 2);
    EXPECT_FALSE(Board()->getIsUsedLineProperty());
    EXPECT_EQ(BuyShown(), nullptr);
    EXPECT_EQ(NoticeShown(),
              infodialog::FillNumber(DataModel::sharedDataModel()->GetString("property_locked_info"), Info(4)->MinLevel));
    // The lessons still hear the tap.
    EXPECT_EQ(TeachUtil::sharedTeachUtil()->getTouchPropertyID(), 4);
    EXPECT_TRUE(TeachUtil::sharedTeachUtil()->getIsTouchProperty());
}

// The badge shows the number owned; two digits are drawn at 0.8.
TEST_F(PropsBarTest, CountBadgeShrinksTwoDigits) {
    struct Case { int owned; float scale; size_t digits; };
    for (const Case c : {Case{9, 1.0f, 1}, Case{12, PropertyCountSprite::kManyDigitsScale, 2},
                         Case{1, 1.0f, 1}}) {
        SCOPED_TRACE(c.owned);
        Relaunch();
        BaseDao::instance()->AddProperty(c.owned, 10);
        OpenQuiet(3);
        PropertyItem* cell = Cell(10);
        ASSERT_NE(cell->getCountSprite(), nullptr);
        EXPECT_TRUE(cell->getCountSprite()->isVisible());
        EXPECT_FALSE(cell->getPlusSprite() && cell->getPlusSprite()->isVisible());
        NumberSprite* number = cell->getCountSprite()->getNumber();
        EXPECT_FLOAT_EQ(number->getScale(), c.scale);
        EXPECT_EQ(number->getChildren().size(), c.digits);
    }
}

// ---- using each prop -----------------------------------------------------

// What each prop does when tapped with some in stock, what it costs and how
// it is reported; then what a second tap in the same turn does.
struct PropCase {
    int id;
    int level;
    const char* report;  // the analytics line of one use
    std::function<void()> before;  // the board before, where it matters
    std::function<void(PropsBarTest*)> effect;
    enum { kNotice, kSilent, kAllowed } again;
};

class PropUseTest : public PropsBarTest, public ::testing::WithParamInterface<int> {};

const std::vector<PropCase>& PropCases() {
    static const std::vector<PropCase> cases = {
        {4, 5, "\tuse\tlx\t1\t15\n", nullptr,
         [](PropsBarTest*) {
             EXPECT_TRUE(BaseDataBoard::sharedBaseDataBoard()->getIsUsedLineProperty());
             EXPECT_TRUE(PropertyUtil::instance()->getPropertySprite()->ItemFor(4)->getInUseSprite()->isVisible());
         },
         PropCase::kSilent},
        {5, 5, "\tuse\tchpp\t1\t10\n", nullptr, [](PropsBarTest*) { EXPECT_EQ(CannonKind(), BubbleType::Rainbow); },
         PropCase::kNotice},
        {6, 5, "\tuse\tzdpp\t1\t15\n", nullptr,
         [](PropsBarTest*) {
             EXPECT_EQ(CannonKind(), BubbleType::Bomb);
             EXPECT_EQ(BaseDataBoard::sharedBaseDataBoard()->getCurrentReadyBubble()->getPropertyMark(), 1);
         },
         PropCase::kNotice},
        {7, 5, "\tuse\tldpp\t1\t20\n", nullptr, [](PropsBarTest*) { EXPECT_EQ(CannonKind(), BubbleType::Thunder); },
         PropCase::kNotice},
        {8, 5, "\tuse\tbhz\t1\t10\n", nullptr,
         [](PropsBarTest*) {
             for (int i = 0; i < 2; ++i) {
                 ContainerCoverSprite* cover = GameView::sharedGameView()->getContainerCover(i);
                 ASSERT_NE(cover, nullptr);
                 EXPECT_TRUE(cover->isVisible());
                 EXPECT_NE(cover->getBody(), nullptr) << "a cover falling bubbles bounce from";
             }
         },
         PropCase::kNotice},
        {9, 5, "\tuse\twyj\t1\t5\n", nullptr,
         [](PropsBarTest*) { EXPECT_TRUE(BaseDataBoard::sharedBaseDataBoard()->getIsUsedTelescopeProperty()); },
         PropCase::kSilent},
        {10, 3, "\tuse\tcbj\t1\t15\n", [] { ASSERT_GT(StatuesCount(BubbleStatues::Ice), 0); },
         [](PropsBarTest*) { EXPECT_EQ(StatuesCount(BubbleStatues::Ice), 0); }, PropCase::kNotice},
        {11, 4, "\tuse\tdfs\t1\t15\n", [] { ASSERT_GT(StatuesCount(BubbleStatues::Fog), 0); },
         [](PropsBarTest*) { EXPECT_EQ(StatuesCount(BubbleStatues::Fog), 0); }, PropCase::kNotice},
        {12, 6, "\tuse\tzfd\t1\t10\n", nullptr,
         [](PropsBarTest*) { EXPECT_TRUE(BaseDataBoard::sharedBaseDataBoard()->getIsUsedShieldProperty()); },
         PropCase::kAllowed},
        {13, 8, "\tuse\tbhw\t1\t10\n", nullptr,
         [](PropsBarTest*) {
             EXPECT_TRUE(BaseDataBoard::sharedBaseDataBoard()->getIsUsedGuardnetProperty());
             ASSERT_NE(GameView::sharedGameView()->getGuardnet(), nullptr);
             EXPECT_TRUE(GameView::sharedGameView()->getGuardnet()->isVisible());
         },
         PropCase::kNotice},
    };
    return cases;
}

TEST_P(PropUseTest, TapUsesThePropAndSpendsOne) {
    const PropCase& c = PropCases()[size_t(GetParam())];
    OpenWithProps(c.level, 2);
    if (c.before) c.before();
    TapProp(c.id);
    StepFrames(10);
    c.effect(this);
    EXPECT_EQ(Owned(c.id), 1);
    EXPECT_EQ(Info(c.id)->PropertyCount, 1);
    EXPECT_EQ(Played("music/click_property.mp3"), 1);
    // The lessons hear which prop was tapped.
    EXPECT_EQ(TeachUtil::sharedTeachUtil()->getTouchPropertyID(), c.id);
    EXPECT_TRUE(TeachUtil::sharedTeachUtil()->getIsTouchProperty());
    EXPECT_NE(Reported().find(c.report), std::string::npos) << Reported();
    EXPECT_EQ(NoticeShown(), "");

    // Again at once: refused with the notice, ignored, or (the shield) spent again.
    TapProp(c.id);
    StepFrames(kSettle);
    switch (c.again) {
        case PropCase::kNotice:
            EXPECT_EQ(NoticeShown(), DataModel::sharedDataModel()->GetString("property_using"));
            EXPECT_EQ(Owned(c.id), 1);
            break;
        case PropCase::kSilent:
            EXPECT_EQ(NoticeShown(), "");
            EXPECT_EQ(Owned(c.id), 1);
            break;
        case PropCase::kAllowed:
            EXPECT_EQ(NoticeShown(), "");
            EXPECT_EQ(Owned(c.id), 0);
            break;
    }
    EXPECT_EQ(BuyShown(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachProp, PropUseTest, ::testing::Range(0, 10), [](const auto& info) {
    return "prop_" + std::to_string(PropCases()[size_t(info.param)].id);
});

// The de-icer and the fan work once a level: their cells are recycled for
// other props while the bar scrolls and reloads, and still refuse a second
// use (with one left, or with none: never the offer).
TEST_F(PropsBarTest, OnceALevelPropsStayUsedWhileTheBarScrolls) {
    for (int stock : {1, 2}) {
        SCOPED_TRACE(stock);
        Relaunch();
        OpenWithProps(4, stock);
        TapProp(11);
        TapProp(10);
        StepFrames(10);
        ASSERT_EQ(Owned(11), stock - 1);
        for (int page : {3, 1, 2, 1}) {
            PropertyUtil::instance()->ShowPropertyIndex(page);
            StepFrames(1);
        }
        PropertyUtil::instance()->UpdateProperty();
        for (int id : {11, 10}) {
            SCOPED_TRACE(id);
            TapProp(id);
            StepFrames(kSettle);
            EXPECT_EQ(BuyShown(), nullptr);
            EXPECT_EQ(NoticeShown(), DataModel::sharedDataModel()->GetString("property_using"));
            EXPECT_TRUE(Cell(id)->getInUseSprite() && Cell(id)->getInUseSprite()->isVisible());
            EXPECT_EQ(Owned(id), stock - 1);
            CloseNotice();
        }
        // Nothing else took the mark on the way.
        for (int id : {5, 6, 7, 8, 9, 12, 13}) EXPECT_FALSE(Cell(id)->getInUse()) << id;
    }
}

// ---- each prop on the field ---------------------------------------------

// Positions of the aiming line's shown dots, in the board layer.
std::vector<eng::Vec2> LineDots() {
    std::vector<eng::Vec2> out;
    LineSprite* line = GameView::sharedGameView()->getLine();
    if (!line) return out;
    for (int i = 0; i < line->getVisibleCount() && i < int(line->getDots().size()); ++i)
        out.push_back(static_cast<eng::Node*>(line->getDots()[size_t(i)])->getPosition());
    return out;
}

// Without the long line the aiming line stops at the first wall; with it the
// line goes on, rebounding from the wall, and is longer.
TEST_F(PropsBarTest, LongLineFollowsTheBounce) {
    std::vector<eng::Vec2> lines[2];
    for (int withProp = 0; withProp < 2; ++withProp) {
        SCOPED_TRACE(withProp ? "with the long line" : "without");
        Relaunch();
        OpenWithProps(5, 1);
        if (withProp) TapProp(4);
        StepFrames(5);
        const unsigned long f = director()->getTotalFrames();
        backend()->queueEvent({f, eng::InputEvent::Kind::Down, eng::Vec2(560, 330), 0});
        backend()->queueEvent({f + 1, eng::InputEvent::Kind::Move, eng::Vec2(600, 320), 0});
        StepFrames(20);
        ASSERT_TRUE(GameControl::sharedGameControl()->getAimValid());
        lines[withProp] = LineDots();
        if (withProp) Shot("long_line");
    }
    ASSERT_FALSE(lines[0].empty());
    EXPECT_GT(lines[1].size(), lines[0].size() + 2);
    // Rightwards to the wall, then back to the left.
    const auto far = std::max_element(lines[1].begin(), lines[1].end(),
                                      [](const eng::Vec2& a, const eng::Vec2& b) { return a.x < b.x; });
    ASSERT_NE(far, lines[1].end() - 1) << "the line ends at the wall";
    EXPECT_LT(lines[1].back().x, far->x - 40);
    EXPECT_GT(lines[1].back().y, far->y);
}

// The telescope scrolls the board to its top, holds, and brings it back; the
// cannon is hidden meanwhile and aiming is off.
TEST_F(PropsBarTest, TelescopeShowsTheWholeBoardThenReturns) {
    OpenWithProps(10, 2);
    eng::Layer* page = View()->getGamePageLayer();
    const eng::Vec2 start = page->getPosition();
    ASSERT_NE(start, eng::Vec2(0, 0)) << "level 10 is deeper than the screen";
    TapProp(9);
    bool sawTop = false;
    for (int i = 0; i < 600 && Board()->getIsUsedTelescopeProperty(); ++i) {
        StepFrames(1);
        if (page->getPosition() == eng::Vec2(0, 0)) {
            if (!sawTop) Shot("telescope");
            sawTop = true;
            EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick());
            EXPECT_FALSE(Board()->getCurrentReadyBubble()->isVisible());
        }
    }
    EXPECT_TRUE(sawTop);
    EXPECT_FALSE(Board()->getIsUsedTelescopeProperty());
    EXPECT_EQ(page->getPosition(), start);
    EXPECT_TRUE(Board()->getCurrentReadyBubble()->isVisible());
    EXPECT_TRUE(GameControl::sharedGameControl()->getIsCouldClick());
    // Done looking: it may be used again.
    TapProp(9);
    EXPECT_TRUE(Board()->getIsUsedTelescopeProperty());
    EXPECT_EQ(Owned(9), 0);
}

// A bubble falling onto an outer container strikes the cover instead.
TEST_F(PropsBarTest, CoversTakeTheFallOverTheOuterContainers) {
    OpenWithProps(5, 2);
    TapProp(8);
    StepFrames(5);
    ContainerCoverSprite* cover = View()->getContainerCover(0);
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->getHitCount(), 0);
    eng::Sprite* drop = eng::Sprite::createWithSpriteFrameName("bubble_1.png");
    if (!drop) drop = eng::Sprite::create();
    drop->setTag(BaseBubble::kFallingTag);
    drop->setPosition(cover->getPosition() + eng::Vec2(0, 160));
    Screen()->getGameLayer()->addChild(drop, 7);
    ASSERT_NE(Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(drop, 0, 0), nullptr);
    DialogFactory::GetInstance()->UpdateBox2d();
    StepFrames(120);
    EXPECT_GT(cover->getHitCount(), 0);
    // Both still up: a second set is refused until they are gone.
    TapProp(8);
    StepFrames(kSettle);
    EXPECT_EQ(NoticeShown(), DataModel::sharedDataModel()->GetString("property_using"));
}

// The shield takes the next curse; without it the curse stops play.
TEST_F(PropsBarTest, ShieldAbsorbsOneCurse) {
    for (bool shield : {true, false}) {
        SCOPED_TRACE(shield ? "shield up" : "no shield");
        Relaunch();
        OpenWithProps(6, 1);
        if (shield) TapProp(12);
        StepFrames(10);
        if (shield) Shot("shield");
        Board()->CurseBubble();
        StepFrames(kSettle);
        EXPECT_EQ(Board()->getIsCurseing(), !shield);
        EXPECT_FALSE(Board()->getIsUsedShieldProperty()) << "one curse uses the shield up";
        EXPECT_EQ(BuyShown() != nullptr, !shield) << "relief offered only for a curse that struck";
    }
}

// Venom dropping towards the bumpers is caught by the net, which goes with it.
TEST_F(PropsBarTest, NetCatchesTheVenom) {
    for (bool net : {true, false}) {
        SCOPED_TRACE(net ? "net up" : "no net");
        Relaunch();
        OpenWithProps(8, 1);
        if (net) TapProp(13);
        StepFrames(30);
        if (net) Shot("guardnet");
        VenomBubble* venom = nullptr;
        for (const auto& e : Board()->getBubbleDictionary()->entries())
            if ((venom = dynamic_cast<VenomBubble*>(static_cast<BaseBubble*>(e.value)))) break;
        ASSERT_NE(venom, nullptr) << "level 8 has venom";
        eng::RefPtr<VenomBubble> keep(venom);
        venom->HideWasChoiecd(0);
        float lowest = 10000;
        for (int i = 0; i < 300 && venom->getNumberOfRunningActions() > 0; ++i) {
            StepFrames(1);
            for (int d = 0; d < VenomBubble::kDropCount; ++d)
                if (venom->getDrop(d)) lowest = std::min(lowest, venom->getDrop(d)->convertToWorldSpace(eng::Vec2()).y);
        }
        EXPECT_EQ(venom->getNumberOfRunningActions(), 0u) << "the drops are done";
        // Caught by the net above the bumpers' field, or fallen off the screen.
        if (net) {
            EXPECT_GT(lowest, 300);
        } else {
            EXPECT_LT(lowest, 0);
        }
        StepFrames(120);
        EXPECT_FALSE(Board()->getIsUsedGuardnetProperty()) << "the net goes with the venom it caught";
        if (net) {
            EXPECT_FALSE(View()->getGuardnet()->isVisible());
        }
    }
}

// ---- none left: the diamond offer ----------------------------------------

// With none owned a tap offers the prop; bought, it is used at once, the
// diamonds and the count in the save show it. Too few diamonds: the offer
// says so and nothing is spent or used.
TEST_F(PropsBarTest, PropWithNoneLeftIsOfferedAndUsedWhenBought) {
    struct Case { int id; int level; float diamonds; std::function<bool()> used; };
    const Case cases[] = {
        {6, 5, 100, [] { return CannonKind() == BubbleType::Bomb; }},
        {13, 8, 100, [] { return BaseDataBoard::sharedBaseDataBoard()->getIsUsedGuardnetProperty(); }},
        {6, 5, 5, [] { return CannonKind() == BubbleType::Bomb; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("prop " + std::to_string(c.id) + ", diamonds " + std::to_string(int(c.diamonds)));
        Relaunch();
        BaseDao::instance()->AddDiamond(c.diamonds);
        OpenWithProps(c.level, 0);
        ASSERT_FALSE(c.used());
        TapProp(c.id);
        StepFrames(kSettle);
        BuyPropertyDialog* buy = BuyShown();
        ASSERT_NE(buy, nullptr);
        ASSERT_NE(buy->getBuyItem(), nullptr);
        EXPECT_EQ(buy->getBuyItem()->ID, c.id);
        EXPECT_EQ(Played("music/button.mp3"), 1);
        const float price = Info(c.id)->Price;
        const bool affordable = price <= c.diamonds;
        EXPECT_EQ(buy->isNotEnough(), !affordable);
        const eng::Vec2 at = buy->getBuyButton()->convertToWorldSpaceAR(eng::Vec2());
        Tap(at.x, at.y);
        StepFrames(kSettle);
        DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
        ASSERT_NE(user, nullptr);
        if (affordable) {
            EXPECT_TRUE(c.used()) << "bought during a level: used at once";
            EXPECT_EQ(Owned(c.id), Info(c.id)->BuyCount - 1);
            EXPECT_FLOAT_EQ(user->Diamond, c.diamonds - price);
            EXPECT_EQ(BuyShown(), nullptr);
            ASSERT_NE(Bar()->ItemFor(c.id), nullptr);
            EXPECT_TRUE(Bar()->ItemFor(c.id)->getCountSprite()->isVisible());
        } else {
            EXPECT_FALSE(c.used());
            EXPECT_LE(Owned(c.id), 0);
            EXPECT_FLOAT_EQ(user->Diamond, c.diamonds);
            ASSERT_NE(BuyShown(), nullptr) << "the offer stays, saying the diamonds are too few";
            EXPECT_TRUE(buy->getNotEnoughLabel()->isVisible());
        }
    }
}

// Bought in the level, the prop is used and the bar shows the page it stands
// on in the bar (four to a page, locked props left out), the last page ending
// at the last cell; wherever the player had dragged the bar before.
TEST_F(PropsBarTest, BoughtPropShowsThePageItIsOn) {
    struct Case { int level; bool allUnlocked; int id; float drag; float offset; };
    const Case cases[] = {
        // Level 8 lists 4, 5 (locked), 6, 10, 11, 12, 13: seven cells, the end at -120.
        {8, false, 13, 0, -120},
        {8, false, 10, 0, 0},
        {8, false, 10, -300, 0},
        // All ten: the end at -420.
        {10, true, 8, 0, -400},
        {10, true, 9, 0, -400},
        {10, true, 13, 0, -420},
        {10, true, 9, -200, -400},
        {10, true, 12, 100, -420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", prop " + std::to_string(c.id) + ", drag " +
                     std::to_string(int(c.drag)));
        Relaunch();
        BaseDao::instance()->AddDiamond(100);
        if (c.allUnlocked) OpenWithProps(c.level, 0);
        else OpenQuiet(c.level);
        CCGridView* grid = Bar()->getGridView();
        ASSERT_NE(Cell(c.id), nullptr);
        if (c.drag != 0) {
            Drag(320, 23, 320 + c.drag, 23, 40);
            StepFrames(60);
        }
        PropertyItem* cell = Bar()->ItemFor(c.id);
        ASSERT_NE(cell, nullptr);
        const eng::Vec2 at = cell->convertToWorldSpace(eng::Vec2());
        ASSERT_GT(at.x, 30);
        ASSERT_LT(at.x, 610);
        Tap(at.x, at.y);
        StepFrames(kSettle);
        ASSERT_NE(BuyShown(), nullptr);
        const eng::Vec2 buy = BuyShown()->getBuyButton()->convertToWorldSpaceAR(eng::Vec2());
        Tap(buy.x, buy.y);
        StepFrames(kSettle);
        EXPECT_EQ(Owned(c.id), Info(c.id)->BuyCount - 1) << "bought and used";
        EXPECT_FLOAT_EQ(grid->getContentOffset().x, c.offset);
        ASSERT_NE(Bar()->ItemFor(c.id), nullptr);
        const float x = Bar()->ItemFor(c.id)->convertToWorldSpace(eng::Vec2()).x;
        EXPECT_GE(x - 50, 30) << "the prop's cell is whole in view";
        EXPECT_LE(x + 50, 610) << "the prop's cell is whole in view";
    }
}

// A touch that went down on a cell and lifts after the bar was reloaded (a
// purchase, a use, a lesson) taps nothing: its cell has been recycled.
TEST_F(PropsBarTest, ReloadBetweenDownAndLiftTapsNothing) {
    for (bool nextFrame : {false, true}) {
        SCOPED_TRACE(nextFrame ? "reload on the next frame" : "reload now");
        Relaunch();
        OpenWithProps(5, 2);
        const eng::Vec2 p = Cell(5)->convertToWorldSpace(eng::Vec2());
        const unsigned long f = director()->getTotalFrames();
        backend()->queueEvent({f, eng::InputEvent::Kind::Down, p, 0});
        StepFrames(2);
        ASSERT_NE(Bar()->getGridView()->getTouchedCell(), nullptr);
        if (nextFrame) PropertyUtil::instance()->UpdateAllProperty();
        else PropertyUtil::instance()->UpdateProperty();
        StepFrames(2);
        backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Up, p, 0});
        StepFrames(kSettle);
        EXPECT_EQ(Owned(5), 2);
        EXPECT_EQ(Played("music/click_property.mp3"), 0);
        // The next tap there uses the prop.
        Tap(p.x, p.y);
        StepFrames(5);
        EXPECT_EQ(Owned(5), 1);
    }
}

// The lessons' and the offer's door: a prop id reloads and uses that prop; any
// other id does nothing; a reload for later waits one frame.
TEST_F(PropsBarTest, UpdatePropertyUsesOnlyBarProps) {
    OpenWithProps(5, 2);
    PropertyUtil* util = PropertyUtil::instance();
    for (int id : {0, 1, 3, 14, 104, -5}) util->UpdateProperty(id);
    StepFrames(2);
    for (int id = 4; id <= 13; ++id) EXPECT_EQ(Owned(id), 2) << id;
    util->UpdateProperty(6);
    StepFrames(2);
    EXPECT_EQ(CannonKind(), BubbleType::Bomb);
    EXPECT_EQ(Owned(6), 1);

    BaseDao::instance()->AddProperty(5, 10);
    util->UpdateAllProperty();
    EXPECT_TRUE(Bar()->getReloadPending());
    StepFrames(1);
    EXPECT_FALSE(Bar()->getReloadPending());
    PropertyItem* deicer = Cell(10);
    ASSERT_NE(deicer, nullptr);
    EXPECT_EQ(deicer->getInfo()->PropertyCount, 7);
}

// A use waiting for its prop's cell to come into view belongs to its level:
// the next level's bar does not use the prop when that cell shows.
TEST_F(PropsBarTest, AUseWaitingForItsCellStaysInItsLevel) {
    OpenWithProps(10, 1);
    PropertyUtil::instance()->UpdateProperty(13);  // the net's cell is on page 2
    StepFrames(2);
    ASSERT_FALSE(Board()->getIsUsedGuardnetProperty());
    DialogFactory::GetInstance()->CancelGameLayerDialog();
    StepFrames(kSettle);
    OpenQuiet(9);
    PropertyUtil::instance()->ShowPropertyIndex(2);
    StepFrames(2);
    ASSERT_NE(Bar()->ItemFor(13), nullptr);
    EXPECT_FALSE(Board()->getIsUsedGuardnetProperty());
    EXPECT_EQ(Owned(13), 1);
}

// Page n shows cells from the 4(n-1)th; a page below 1 is the first; the
// last page ends at the last cell (ten cells: at -420).
TEST_F(PropsBarTest, PagesMoveByFourCells) {
    OpenWithProps(5, 1);
    CCGridView* grid = Bar()->getGridView();
    struct Case { int page; float x; };
    for (const Case c : {Case{2, -400}, Case{1, 0}, Case{3, -420}, Case{0, 0}, Case{-3, 0}, Case{9, -420}}) {
        PropertyUtil::instance()->ShowPropertyIndex(c.page);
        EXPECT_EQ(grid->getContentOffset(), eng::Vec2(c.x, 0)) << "page " << c.page;
    }
    PropertyUtil::instance()->ShowPropertyIndex(2);
    EXPECT_NE(grid->cellAtIndex(9), nullptr) << "the last prop comes into view";
    // Page 1's cells stand 100 apart from x = 80, where the lessons point, on
    // the shelf under the baskets' numbers and clear of the cannon.
    PropertyUtil::instance()->ShowPropertyIndex(1);
    for (unsigned int i = 0; i < 6; ++i) {
        const eng::Vec2 p = grid->cellAtIndex(i)->convertToWorldSpace(eng::Vec2());
        EXPECT_FLOAT_EQ(p.x, 80.0f + 100.0f * float(i)) << i;
        EXPECT_LE(p.y + PropertyItem::kTile / 2, 48.0f) << i;
        EXPECT_GE(p.y - PropertyItem::kTile / 2, 0.0f) << i;
    }
}

// A touch that starts on the bar belongs to the bar, wherever it ends: it
// scrolls the bar and never aims or fires.
TEST_F(PropsBarTest, TouchThatBeginsOnTheBarNeverAims) {
    OpenWithProps(5, 1);
    const int shots = Board()->ShotsLeft();
    PropertyItem* cell = Cell(10);
    const eng::Vec2 p = cell->convertToWorldSpace(eng::Vec2());
    Drag(p.x, p.y, 320, 600, 10);
    StepFrames(60);
    EXPECT_EQ(Board()->ShotsLeft(), shots);
    EXPECT_FALSE(Screen()->getTouchOnProps());
    EXPECT_EQ(Owned(10), 1) << "a drag is no tap";
    // A sideways drag scrolls the bar.
    Drag(p.x + 200, p.y, p.x - 200, p.y, 10);
    EXPECT_LT(Bar()->getGridView()->getContentOffset().x, 0);
    StepFrames(60);
    EXPECT_EQ(Board()->ShotsLeft(), shots);
}

// ---- pictures --------------------------------------------------------------

// The bar on each page and the props at work, in Chinese and English.
TEST_F(PropsBarTest, Screenshots) {
    for (const char* lang : {"zh", "en"}) {
        SCOPED_TRACE(lang);
        DataModel::SetLanguage(lang);
        Relaunch();
        BaseDao::instance()->AddProperty(12, 6);
        OpenWithProps(10, 1);
        const std::string sfx = std::string("_") + lang;
        Shot("page1" + sfx);
        PropertyUtil::instance()->ShowPropertyIndex(2);
        StepFrames(2);
        Shot("page2" + sfx);
        for (int id : {4, 8, 12, 13, 10, 11, 6}) TapProp(id);
        StepFrames(40);
        Shot("in_use" + sfx);
        TapProp(11);  // the fan once more: refused
        StepFrames(kSettle);
        Shot("refused" + sfx);
        CloseNotice();
        Board()->setIsPlayingGame(true);
    }
}

}  // namespace
}  // namespace play
