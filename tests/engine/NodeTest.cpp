// The node tree: child order, drawing order, transforms, cascading tint and
// the running state that drives timers and actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Node;
using eng::Vec2;

// Records the order nodes are drawn in.
struct DrawLog : Node {
    // Sets the log pointer only after the node is built, and draw() dereferences it without a
    // check, so a DrawLog has to come from here before it is visited. The vector belongs to the
    // test and must outlive the last visit.
    static DrawLog* make(std::vector<std::string>* log, const std::string& name) {
        auto* n = eng::CreateWithInit<DrawLog>();
        n->log = log;
        n->setName(name);
        return n;
    }
    // Never touches the renderer, which is what lets a test call visit() with a null one.
    void draw(eng::Renderer*, const eng::AffineTransform&) override { log->push_back(getName()); }
    std::vector<std::string>* log = nullptr;
};

// Reads the child list as it is stored, without sorting, so the result shows the order that the
// parent itself keeps.
std::vector<std::string> Names(const Node* parent) {
    std::vector<std::string> names;
    for (const Node* c : parent->getChildren()) names.push_back(c->getName());
    return names;
}

Node* Named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// Lower z comes first and equal z keeps arrival order: b(-1), d(0), then a, c, e at 1. Setting a's
// z to the value it already has still moves it behind c and e, so setZOrder must not return early
// on an unchanged value. Moving e to -5 then puts it ahead of b.
TEST(NodeTree, ChildrenOrderByZThenArrivalAndReorderCountsAsArrival) {
    eng::RefPtr<Node> root(Node::create());
    root->addChild(Named("a"), 1);
    root->addChild(Named("b"), -1);
    root->addChild(Named("c"), 1);
    root->addChild(Named("d"), 0);
    root->addChild(Named("e"), 1);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    root->getChildByName("a")->setZOrder(1);  // same z, but now the latest arrival
    EXPECT_EQ(Names(root), (std::vector<std::string>{"b", "d", "c", "e", "a"}));
    root->reorderChild(root->getChildByName("e"), -5);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"e", "b", "d", "c", "a"}));
    eng::AutoreleasePool::getInstance()->drain();
}

// The children are added out of z order on purpose, so the log can match only if visit() sorts
// them. back (-1) draws its whole subtree before root draws itself; zero shows that z 0 belongs
// after the parent, not before it. Hiding a node also skips what is below it, so "under-hidden"
// never reaches the log.
TEST(NodeTree, VisitDrawsNegativeChildrenThenSelfThenTheRestAndSkipsHidden) {
    std::vector<std::string> log;
    eng::RefPtr<DrawLog> root(DrawLog::make(&log, "root"));
    DrawLog* back = DrawLog::make(&log, "back");
    DrawLog* front = DrawLog::make(&log, "front");
    DrawLog* zero = DrawLog::make(&log, "zero");
    DrawLog* hidden = DrawLog::make(&log, "hidden");
    root->addChild(front, 2);
    root->addChild(zero, 0);
    root->addChild(back, -1);
    root->addChild(hidden, 1);
    hidden->addChild(DrawLog::make(&log, "under-hidden"));
    hidden->setVisible(false);
    back->addChild(DrawLog::make(&log, "back-child"), 0);
    root->visit(nullptr, eng::AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"back", "back-child", "root", "zero", "front"}));
    eng::AutoreleasePool::getInstance()->drain();
}

TEST(NodeTree, TagsNamesAndRemoval) {
    eng::RefPtr<Node> root(Node::create());
    eng::RefPtr<Node> child(Named("x"));
    eng::AutoreleasePool::getInstance()->drain();  // only the RefPtrs hold them now
    root->addChild(child, 0, 5);
    EXPECT_EQ(root->getChildByTag(5), child.get());
    EXPECT_EQ(child->getParent(), root.get());
    // One reference is the test's RefPtr and the other is the parent's. Had the pool not been
    // drained first, its pending reference could blur these counts.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    root->removeChildByTag(5);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(root->getChildByTag(5), nullptr);
    EXPECT_EQ(root->getChildByName("x"), nullptr);
    eng::AutoreleasePool::getInstance()->drain();
}

// One row of the transform table: the node's settings, a point in its own space and where that
// point must land in its parent. Angles are in degrees.
struct TransformCase {
    const char* what;
    Vec2 position, anchor;
    eng::Size size;
    float scaleX, scaleY, rotation, orbit;
    bool ignoreAnchor;
    Vec2 local, expectedParent;
    // Failures name the case, not its bytes.
    friend void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.what; }
};

class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

// Maps the point out through nodeToParentTransform() and back through convertToNodeSpace(). The
// node has no parent, so its parent space is also world space and the two calls must be inverses
// of each other.
TEST_P(NodeTransform, MapsLocalPointsIntoTheParent) {
    const TransformCase& c = GetParam();
    eng::RefPtr<Node> n(Node::create());
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setRotation(c.rotation);
    n->setOrbitAngle(c.orbit);
    n->ignoreAnchorPointForPosition(c.ignoreAnchor);
    const Vec2 p = n->nodeToParentTransform().apply(c.local);
    EXPECT_NEAR(p.x, c.expectedParent.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.expectedParent.y, 1e-3) << c.what;
    const Vec2 back = n->convertToNodeSpace(p);
    // At 90 degrees the orbit squeezes x by cos 90 = 0, so all x values fall on one line and the
    // original point can't be recovered. Only the forward mapping is checked there.
    if (c.orbit != 90) {
        EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.what << " (inverse)";
        EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.what << " (inverse)";
    }
    eng::AutoreleasePool::getInstance()->drain();
}

// Each expected point is the offset from the anchor, scaled and turned, then moved to the
// position. For "scale about the anchor" the anchor is (20, 10) in the node, so (40, 20) lies (20,
// 10) away; times (2, 3) that is (40, 30), giving (140, 230). With an ignored anchor the corner
// takes the position, yet the scale still pivots on the anchor: corner 0 is 50 from the centre,
// halved to 25, so it lands on 50 - 25 = 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    ::testing::Values(
        TransformCase{"anchor at the centre puts the centre on the position", {100, 200}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, 0, false, {20, 10}, {100, 200}},
        TransformCase{"bottom-left anchor", {100, 200}, {0, 0}, {40, 20}, 1, 1, 0, 0, false, {0, 0}, {100, 200}},
        TransformCase{"scale about the anchor", {100, 200}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, 0, false, {40, 20}, {140, 230}},
        TransformCase{"rotation is clockwise on screen", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, 0, false, {10, 0}, {0, -10}},
        TransformCase{"rotation pivots on the anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, 0, false, {20, 10}, {50, 40}},
        TransformCase{"ignored anchor: the corner sits on the position", {30, 40}, {0.5f, 0.5f}, {640, 960}, 1, 1, 0, 0, true, {0, 0}, {30, 40}},
        TransformCase{"ignored anchor still pivots a scale", {0, 0}, {0.5f, 0.5f}, {100, 100}, 0.5f, 0.5f, 0, 0, true, {0, 0}, {25, 25}},
        TransformCase{"orbit 60 degrees halves x about the anchor", {100, 100}, {0.5f, 0.5f}, {40, 40}, 1, 1, 0, 60, false, {40, 20}, {110, 100}},
        TransformCase{"orbit 90 degrees is edge-on", {100, 100}, {0.5f, 0.5f}, {40, 40}, 1, 1, 0, 90, false, {40, 40}, {100, 120}},
        TransformCase{"orbit 180 degrees mirrors", {100, 100}, {0.5f, 0.5f}, {40, 40}, 1, 1, 0, 180, false, {40, 20}, {80, 100}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return testsupport::CaseName(info.param.what); });

// The leaf's point (1, 0) becomes (11, 10) in mid, is doubled to (22, 20) and shifted by 100 to
// (122, 20). A parent's scale therefore also applies to its child's position, not just to the
// child's content.
TEST(NodeTransform, WorldTransformChainsParents) {
    eng::RefPtr<Node> root(Node::create());
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    mid->setPosition(100, 0);
    mid->setScale(2);
    leaf->setPosition(10, 10);
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2(1, 0)), Vec2(122, 20));
    const Vec2 local = leaf->convertToNodeSpace(Vec2(122, 20));
    EXPECT_NEAR(local.x, 1, 1e-4);
    EXPECT_NEAR(local.y, 0, 1e-4);
    leaf->setContentSize(eng::Size(4, 2));
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The box is in the parent's space and ignores mid's scale: position (10, 10) less half of the
    // 4 by 2 size gives the corner (8, 9).
    EXPECT_EQ(leaf->boundingBox(), eng::Rect(8, 9, 4, 2));
    eng::AutoreleasePool::getInstance()->drain();
}

// The displayed value is the node's own value times the parent's over 255, as in 128 * 128 / 255 =
// 64. The child's own value is kept apart from it, so raising the parent to 255 or switching the
// cascade off brings back exactly what was set.
TEST(NodeAppearance, OpacityAndColourCascadeOnlyWhenEnabled) {
    eng::RefPtr<Node> root(Node::create());
    Node* child = Node::create();
    root->addChild(child);
    child->setOpacity(128);
    root->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "no cascade yet";
    // Switching the cascade on must refresh existing children at once; no setter is called on the
    // child before the next check.
    root->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    root->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    root->setOpacity(0);
    Node* late = Node::create();
    root->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 0) << "a child added later takes the parent's opacity";
    root->removeChild(late);
    root->setCascadeColorEnabled(true);
    root->setColor(eng::Color3B(255, 0, 128));
    child->setColor(eng::Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 0, 128));
    root->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 255, 255));
    eng::AutoreleasePool::getInstance()->drain();
}

class NodeRunning : public testsupport::HeadlessFixture {};

// Reports its own destruction to a counter in the test. The destructor dereferences the pointer,
// so it must be set before the node can be freed.
struct DeathNode : Node {
    ~DeathNode() override { ++*deaths; }
    int* deaths = nullptr;
};

// Counts calls of enter and exit.
struct LifeLog : Node {
    int enters = 0, exits = 0;
    void onEnter() override { ++enters; Node::onEnter(); }
    void onExit() override { ++exits; Node::onExit(); }
};

// Scheduling and running actions are allowed off the scene, but time there doesn't count: the
// first three frames are not made up later. At 60 frames a second, a move of 60 points in 1 s
// gives one point a frame, so ticks and x both read 3, then 4 after the pause.
TEST_F(NodeRunning, OffSceneNodesAreFrozenAndJoinTheClockOnEntering) {
    eng::RefPtr<LifeLog> n(eng::CreateWithInit<LifeLog>());  // off the scene, only we keep it
    Node* grandchild = Node::create();
    n->addChild(grandchild);
    int ticks = 0;
    n->schedule([&ticks](float) { ++ticks; }, "tick");
    grandchild->runAction(eng::MoveBy::create(1.0f, Vec2(60, 0)));
    StepFrames(3);  // n is not in the scene yet
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(grandchild->getPositionX(), 0);
    scene()->addChild(n);
    EXPECT_TRUE(n->isRunning());
    EXPECT_TRUE(grandchild->isRunning());
    EXPECT_EQ(n->enters, 1);
    StepFrames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(grandchild->getPositionX(), 3.0f, 1e-3);
    n->removeFromParentAndCleanup(false);  // kept for later: paused, not stopped
    EXPECT_EQ(n->exits, 1);
    StepFrames(3);
    EXPECT_EQ(ticks, 3);
    // The node survives the removal only because the test's RefPtr holds it, and its timer and
    // action pick up where they stopped instead of starting again.
    scene()->addChild(n);
    StepFrames(1);
    EXPECT_EQ(ticks, 4);
    EXPECT_NEAR(grandchild->getPositionX(), 4.0f, 1e-3);
    n->removeFromParent();  // with clean-up: everything stops for good
    scene()->addChild(n);
    StepFrames(2);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeRunning, RemovingANodeWithARunningActionFreesItSafely) {
    Node* n = Node::create();
    scene()->addChild(n);
    eng::Action* move = n->runAction(eng::MoveBy::create(1.0f, Vec2(100, 0)));
    // Keeps the action alive past the removal so that its target can still be read; without this
    // reference the pointer could dangle.
    eng::RefPtr<eng::Action> keep(move);
    StepFrames(2);
    n->removeFromParent();
    EXPECT_EQ(move->getTarget(), nullptr) << "a stopped action lets go of its node";
    StepFrames(2);  // the node is gone; stepping must not touch it
    EXPECT_EQ(scene()->getChildrenCount(), 0u);

    // A node that removes itself from inside its own sequence: the steps after
    // the removal never run, and the node is freed once the frame is over.
    int calls = 0, deaths = 0;
    auto* m = eng::CreateWithInit<DeathNode>();
    m->deaths = &deaths;
    scene()->addChild(m);
    m->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f), eng::RemoveSelf::create(),
                                       eng::CallFunc::create([&calls] { ++calls; })));
    // Two frames are about 0.033 s, short of the 0.05 s delay, so the node is still there. The
    // third frame reaches 0.05 s, and the removal runs in that same frame.
    StepFrames(2);
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    StepFrames(1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // Death is seen through the counter because m may no longer be touched at this point.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(calls, 0);
}

}  // namespace
