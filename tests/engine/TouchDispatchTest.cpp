// Touch dispatch order, claiming and swallowing, changes during dispatch,
// layers as handlers, and the back key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Touch.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Touch;
using eng::TouchDispatcher;
using eng::Vec2;

// A handler that logs what it hears as "<name>:<phase>".
struct Probe : eng::TouchDelegate {
    Probe(std::vector<std::string>* log, std::string name, bool claims) : log(log), name(std::move(name)), claims(claims) {}
    // The event is logged before the hook runs, so the log shows this began even when the hook
    // adds or removes handlers. claims is read last, so a hook could still change the answer.
    bool onTouchBegan(Touch*) override {
        log->push_back(name + ":began");
        if (onBegan) onBegan();
        return claims;
    }
    void onTouchMoved(Touch*) override { log->push_back(name + ":moved"); }
    void onTouchEnded(Touch* t) override {
        log->push_back(name + ":ended");
        lastEnd = t->getLocation();
        start = t->getStartLocation();
    }
    void onTouchCancelled(Touch*) override { log->push_back(name + ":cancelled"); }
    std::vector<std::string>* log;
    std::string name;
    bool claims;
    std::function<void()> onBegan;
    Vec2 lastEnd, start;
};

void Gesture(TouchDispatcher& d) {
    d.touchBegan(0, Vec2(1, 1));
    d.touchMoved(0, Vec2(2, 2));
    d.touchEnded(0, Vec2(3, 3));
}

TEST(TouchDispatch, LowerPriorityFirstAndLaterRegistrationFirstAtEqualPriority) {
    std::vector<std::string> log;
    TouchDispatcher d;
    // All four decline, so none can hide the touch and the log shows the full calling order.
    Probe first(&log, "first", false), second(&log, "second", false), urgent(&log, "urgent", false),
        lazy(&log, "lazy", false);
    d.addTargetedDelegate(&first, 0, false);
    d.addTargetedDelegate(&lazy, 10, false);
    d.addTargetedDelegate(&second, 0, false);
    d.addTargetedDelegate(&urgent, -130, false);
    d.touchBegan(0, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"urgent:began", "second:began", "first:began", "lazy:began"}));
    log.clear();
    // The new priority must reorder a handler that is already registered: lazy goes from last to
    // first, since -200 is below -130. Touch 0 is then ended so that it can begin again without a
    // cancel.
    d.setPriority(-200, &lazy);
    d.touchEnded(0, Vec2());
    EXPECT_TRUE(log.empty()) << "nobody claimed the touch, so nobody hears its end";
    d.touchBegan(0, Vec2());
    EXPECT_EQ(log.front(), "lazy:began");
}

struct SwallowCase {
    const char* what;
    bool frontClaims, frontSwallows, backClaims;
    std::vector<std::string> expected;
    // Failures name the case, not its bytes.
    friend void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.what; }
};

class TouchSwallowing : public ::testing::TestWithParam<SwallowCase> {};

TEST_P(TouchSwallowing, OnlyClaimersFollowTheTouchAndSwallowersHideIt) {
    const SwallowCase& c = GetParam();
    std::vector<std::string> log;
    TouchDispatcher d;
    Probe front(&log, "front", c.frontClaims), back(&log, "back", c.backClaims);
    // The priorities decide who hears each phase first: front's -1 sorts ahead of back's 0.
    d.addTargetedDelegate(&back, 0, false);
    d.addTargetedDelegate(&front, -1, c.frontSwallows);
    Gesture(d);
    EXPECT_EQ(log, c.expected) << c.what;
    EXPECT_EQ(d.getActiveTouchCount(), 0u);
}

// Swallowing takes effect only together with a claim: in the third case front swallows but
// declines, so back still hears began and then follows the touch alone. Test names may hold only
// letters, digits and underscores, so the descriptions go through CaseName.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchSwallowing,
    ::testing::Values(
        SwallowCase{"a swallowing claimer hides the touch", true, true, true, {"front:began", "front:moved", "front:ended"}},
        SwallowCase{"a claimer that does not swallow shares it", true, false, true,
                    {"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}},
        SwallowCase{"a swallower that declines passes it on", false, true, true,
                    {"front:began", "back:began", "back:moved", "back:ended"}},
        SwallowCase{"nobody claims", false, false, false, {"front:began", "back:began"}}),
    [](const ::testing::TestParamInfo<SwallowCase>& info) { return testsupport::CaseName(info.param.what); });

TEST(TouchDispatch, RemovedDuringDispatchHearsNothingMoreAddedStartsWithTheNextEvent) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Probe remover(&log, "remover", true), victim(&log, "victim", true), newcomer(&log, "newcomer", true);
    d.addTargetedDelegate(&victim, 5, false);
    d.addTargetedDelegate(&remover, 0, false);
    // Runs in the middle of dispatching a began. victim, at 5, would have been called next;
    // newcomer, at -5, sorts ahead of the handler now running, which must not make the walk call
    // anyone twice.
    remover.onBegan = [&] {
        d.removeDelegate(&victim);
        d.addTargetedDelegate(&newcomer, -5, false);
    };
    d.touchBegan(0, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"remover:began"}));
    EXPECT_FALSE(d.isRegistered(&victim));
    EXPECT_TRUE(d.isRegistered(&newcomer));
    log.clear();
    // Cleared so that the later began of touch 1 does not add newcomer a second time.
    remover.onBegan = nullptr;
    d.touchMoved(0, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"remover:moved"})) << "the newcomer did not claim this touch";
    d.touchEnded(0, Vec2());
    log.clear();
    d.touchBegan(1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"newcomer:began", "remover:began"}));
}

TEST(TouchDispatch, TouchesKeepTheirOwnPathsAndALostEndIsCancelled) {
    std::vector<std::string> log;
    TouchDispatcher d;
    Probe p(&log, "p", true);
    d.addTargetedDelegate(&p, 0, true);
    d.touchBegan(0, Vec2(10, 10));
    // One handler now holds two touches, so start must come from touch 0's own began at (10, 10)
    // and not from touch 1's at (50, 50).
    d.touchBegan(1, Vec2(50, 50));
    d.touchMoved(0, Vec2(20, 20));
    d.touchEnded(0, Vec2(30, 30));
    EXPECT_EQ(p.start, Vec2(10, 10));
    EXPECT_EQ(p.lastEnd, Vec2(30, 30));
    log.clear();
    // Beginning an id that is still down first cancels the old touch and then starts the new one,
    // so the handler sees the earlier sequence closed.
    d.touchBegan(1, Vec2(5, 5));  // touch 1 never ended
    EXPECT_EQ(log, (std::vector<std::string>{"p:cancelled", "p:began"}));
    d.touchMoved(7, Vec2());  // a touch that never began is ignored
    EXPECT_EQ(d.getActiveTouchCount(), 1u);
}

// A cancel ends a claim as an end does: the next touch with the same id reaches
// only the handlers that take it anew, whether the cancel came from the system
// or from a began whose touch was still down.
TEST(TouchDispatch, ACancelledTouchReleasesItsClaim) {
    struct Case {
        const char* what;
        std::function<void(TouchDispatcher&)> cancel;
        std::vector<std::string> expected;
    };
    // In the first case the cancels are heard before the log is cleared, so they are absent from
    // the list. In the second nothing is sent in between, and the repeated began itself causes
    // them.
    const Case cases[] = {
        {"cancelled by the system", [](TouchDispatcher& d) { d.touchCancelled(0, Vec2(2, 2)); },
         {"first:began", "other:began", "other:moved", "other:ended"}},
        {"end lost, then began again", [](TouchDispatcher&) {},
         {"first:cancelled", "other:cancelled", "first:began", "other:began", "other:moved", "other:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        TouchDispatcher d;
        Probe first(&log, "first", true), other(&log, "other", true);
        d.addTargetedDelegate(&other, 0, false);
        d.addTargetedDelegate(&first, -1, false);
        d.touchBegan(0, Vec2(1, 1));
        c.cancel(d);
        // If first's old claim survived, it would still be sent moved and ended although it
        // declines here.
        first.claims = false;  // this time the first handler declines
        log.clear();
        d.touchBegan(0, Vec2(3, 3));
        d.touchMoved(0, Vec2(4, 4));
        d.touchEnded(0, Vec2(5, 5));
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(d.getActiveTouchCount(), 0u);
    }
}

// A layer that claims touches inside its rectangle and records them.
struct TapLayer : eng::Layer {
    // log is set before input is enabled because the handlers use it without a null check.
    // Enabling touch here does not register the layer yet; that waits until it is on screen.
    static TapLayer* make(std::vector<std::string>* log, const std::string& name, int priority, bool swallow) {
        auto* l = eng::CreateWithInit<TapLayer>();
        l->log = log;
        l->setName(name);
        l->setTouchPriority(priority);
        l->setSwallowsTouches(swallow);
        l->setTouchEnabled(true);
        l->setKeypadEnabled(true);
        return l;
    }
    bool onTouchBegan(Touch* t) override {
        log->push_back(getName() + ":began");
        // boundingBox is in the parent's coordinates, so the touch is converted to the parent's
        // space and not to the layer's own. This needs a parent, which the layer has while it is
        // on screen.
        return boundingBox().containsPoint(getParent()->convertTouchToNodeSpace(t));
    }
    void onTouchEnded(Touch*) override { log->push_back(getName() + ":ended"); }
    void keyBackClicked() override {
        log->push_back(getName() + ":back");
        if (onBack) onBack();
    }
    std::vector<std::string>* log = nullptr;
    std::function<void()> onBack;
};

class LayerInput : public testsupport::HeadlessFixture {};

TEST_F(LayerInput, LayersTakeTouchesWhileOnScreenAndAreHeldMeanwhile) {
    std::vector<std::string> log;
    TapLayer* map = TapLayer::make(&log, "map", -129, false);
    TapLayer* dialog = TapLayer::make(&log, "dialog", -130, true);
    dialog->setContentSize(eng::Size(200, 200));
    dialog->setPosition(220, 380);
    TouchDispatcher* td = director()->getTouchDispatcher();
    EXPECT_FALSE(td->isRegistered(map)) << "not registered before it is on screen";
    scene()->addChild(map);
    scene()->addChild(dialog, 1000, 1);
    // The tap is inside the dialog, whose -130 comes ahead of map's -129. It claims and swallows
    // the touch, so map hears nothing.
    Tap(320, 480);
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:began", "dialog:ended"}));
    log.clear();
    Tap(20, 20);  // outside the dialog: it declines, the map below takes it
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:began", "map:began", "map:ended"}));

    // Keeps the layer alive through removeFromParent so that it can still be queried. It is taken
    // before refs is read, so its own reference is in both counts and does not affect the
    // difference of 2.
    eng::RefPtr<TapLayer> keep(dialog);
    const unsigned int refs = dialog->getReferenceCount();
    dialog->removeFromParent();
    EXPECT_EQ(dialog->getReferenceCount(), refs - 2) << "the parent's and the dispatcher's references are gone";
    EXPECT_FALSE(td->isRegistered(dialog));
    log.clear();
    Tap(320, 480);
    EXPECT_EQ(log, (std::vector<std::string>{"map:began", "map:ended"}));
}

TEST_F(LayerInput, ALayerRemovingItselfInItsHandlerIsSafe) {
    std::vector<std::string> log;
    TapLayer* map = TapLayer::make(&log, "map", 0, true);
    // Closer is created without a log. That works because it replaces onTouchBegan and, once
    // removed, is not sent the ended that would use the null pointer.
    struct Closer : TapLayer {
        bool onTouchBegan(Touch*) override {
            // The layer loses its parent's reference while its own method is still running, so the
            // dispatcher has to keep the object alive until onTouchBegan returns.
            removeFromParent();  // closes on the first touch, swallowing it
            return true;
        }
    };
    auto* closer = eng::CreateWithInit<Closer>();
    closer->setTouchEnabled(true);
    scene()->addChild(map);
    scene()->addChild(closer);
    Tap(10, 10);
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    EXPECT_TRUE(log.empty()) << "the closing layer swallowed the touch";
    Tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"map:began", "map:ended"}));
}

TEST_F(LayerInput, BackKeyReachesEveryLayerNewestFirstAndSkipsOnesClosedMeanwhile) {
    std::vector<std::string> log;
    TapLayer* map = TapLayer::make(&log, "map", 0, true);
    TapLayer* pause = TapLayer::make(&log, "pause", 0, true);
    TapLayer* notice = TapLayer::make(&log, "notice", 0, true);
    scene()->addChild(map);
    scene()->addChild(pause);
    scene()->addChild(notice);
    // The back key has no claim or swallow step: all three layers hear it, last added first,
    // although each of them swallows touches.
    PressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"notice:back", "pause:back", "map:back"}));
    log.clear();
    // notice is called first, so pause is removed after the dispatch has started but before its
    // turn; map, further back, must still be reached.
    notice->onBack = [pause] { pause->removeFromParent(); };
    PressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"notice:back", "map:back"}));
    log.clear();
    // Turning the keypad off also keeps onBack from running again with its pointer to the removed
    // pause layer.
    notice->setKeypadEnabled(false);
    PressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"map:back"}));
}

}  // namespace
