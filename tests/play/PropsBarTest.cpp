// The props bar on the game screen, driven by taps through the real touch
// dispatcher: which props it lists, what each prop does to the board, the
// cannon and the field, what a use costs in the save, when a prop is refused,
// and how a prop with none left is offered for diamonds and used when bought.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/NormalBubble.h"
#include "bubbles/VenomBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Touch.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/ContainerCoverSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/GuardnetSprite.h"
#include "gameplay/LineSprite.h"
#include "gameplay/NumberSprite.h"
#include "gameplay/ShieldSprite.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tests/play/PlayFixture.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/CCGridView.h"
#include "ui/DialogFactory.h"
#include "ui/GamePropertySprite.h"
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
    void SetUp() override {
        PlayFixture::SetUp();
        UmengUtil::ResetForTest();
        UmengUtil::GetInstance()->MobClickCppStart("key", "test");
    }
    void TearDown() override {
        PlayFixture::TearDown();
        UmengUtil::ResetForTest();
    }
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
        OpenLevel(level);
        StepFrames(kSettle);
        ASSERT_NE(Bar(), nullptr);
        ASSERT_EQ(Bar()->getParent(), Screen()->getGameLayer());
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
        OpenLevel(c.level);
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

// A locked prop does nothing when tapped, even with some in stock.
TEST_F(PropsBarTest, LockedPropDoesNothing) {
    BaseDao::instance()->AddProperty(2, 4);
    OpenLevel(3);
    ASSERT_TRUE(Cell(4)->getLocked());
    TapProp(4);
    StepFrames(kSettle);
    EXPECT_EQ(Owned(4), 2);
    EXPECT_FALSE(Board()->getIsUsedLineProperty());
    EXPECT_EQ(BuyShown(), nullptr);
    EXPECT_EQ(NoticeShown(), "");
}

// The badge shows the number owned; two digits are drawn at 0.8.
TEST_F(PropsBarTest, CountBadgeShrinksTwoDigits) {
    struct Case { int owned; float scale; size_t digits; };
    for (const Case c : {Case{9, 1.0f, 1}, Case{12, PropertyCountSprite::kManyDigitsScale, 2},
                         Case{1, 1.0f, 1}}) {
        SCOPED_TRACE(c.owned);
        Relaunch();
        BaseDao::instance()->AddProperty(c.owned, 10);
        OpenLevel(3);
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

}  // namespace
}  // namespace play
