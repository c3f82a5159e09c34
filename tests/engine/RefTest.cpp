// Reference counting, the autorelease pool and the retaining containers.
#include <gtest/gtest.h>

#include "engine/Containers.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "tests/support/TestSupport.h"

namespace {

// Counts its destructions so a test can see exactly when an object dies.
struct Tracked : eng::Ref {
    // The counter belongs to the test and is written from the destructor, so it must outlive the
    // object. Tests therefore release or drain everything before they return.
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

// Autoreleases a new object from its destructor (what a node does when its
// clean-up creates a farewell action or a string).
struct AutoreleasesOnDeath : eng::Ref {
    explicit AutoreleasesOnDeath(int* deaths) : deaths_(deaths) {}
    // Its own death is not counted. Only the Tracked object it leaves in the pool adds to the
    // counter, one drain later.
    ~AutoreleasesOnDeath() override { (new Tracked(deaths_))->autorelease(); }
    int* deaths_;
};

TEST(AutoreleasePool, DrainReleasesOnceAndLaterAdditionsWaitForTheNextDrain) {
    // Clears whatever is already in the pool, so that the size checked below counts this test's
    // objects only.
    eng::AutoreleasePool::getInstance()->drain();
    int deaths = 0;
    auto* kept = new Tracked(&deaths);
    kept->autorelease();
    // The count is now 2: one from new, which the pool will release, and one that this test gives
    // up at the end.
    kept->retain();
    (new Tracked(&deaths))->autorelease();
    (new AutoreleasesOnDeath(&deaths))->autorelease();

    eng::AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(deaths, 1) << "the unretained object dies; the one made while draining waits";
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // The single entry is the object autoreleased by the dying destructor in the middle of the
    // drain.
    EXPECT_EQ(eng::AutoreleasePool::getInstance()->size(), 1u);

    eng::AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(deaths, 2);
    kept->release();
    EXPECT_EQ(deaths, 3);
}

class PoolPerFrame : public testsupport::HeadlessFixture {};

TEST_F(PoolPerFrame, CreatedObjectsLiveUntilTheEndOfTheFrameUnlessKept) {
    int deaths = 0;
    // The RefPtr adds its own reference to the one from new, so the count is 2 until the release
    // below.
    eng::RefPtr<Tracked> held(new Tracked(&deaths));
    held->release();  // the RefPtr now holds the only reference
    (new Tracked(&deaths))->autorelease();
    eng::Node* child = eng::Node::create();
    scene()->addChild(child);
    // Nothing dies before a frame has run, even though one object already has no owner but the
    // pool.
    EXPECT_EQ(deaths, 0);
    StepFrames(1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(child->getReferenceCount(), 1u) << "the parent's reference is all that is left";
    held.reset();
    EXPECT_EQ(deaths, 2);
}

TEST(RefPtr, AssignmentsKeepCountsBalanced) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    auto* b = new Tracked(&deaths);
    {
        // Both counts go from 1 to 2 here. After p = q, a is back at 1 and b is at 3: the raw
        // reference, p and q.
        eng::RefPtr<Tracked> p(a);
        eng::RefPtr<Tracked> q(b);
        p = q;  // a loses the RefPtr's reference
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        p = p;  // self-assignment must not free
        EXPECT_EQ(b->getReferenceCount(), 3u);
        // A move hands q's reference to r without touching the count, and leaves q empty.
        eng::RefPtr<Tracked> r(std::move(q));
        EXPECT_FALSE(q);
        EXPECT_EQ(b->getReferenceCount(), 3u);
    }
    // Leaving the block drops the references of p and r, so b goes from 3 to 1.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Containers, ArrayAndDictionaryRetainWhatTheyHold) {
    int deaths = 0;
    eng::RefPtr<eng::RefArray> array(eng::RefArray::create());
    eng::RefPtr<eng::IntDictionary> dict(eng::IntDictionary::create());
    auto* x = new Tracked(&deaths);
    array->addObject(x);
    dict->setObject(x, 7);
    // The array and the dictionary now hold the only two references. The object was never
    // autoreleased, so the drain must leave it alone, and it dies with the second removal.
    x->release();
    eng::AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(deaths, 0);
    array->removeObject(x);
    EXPECT_EQ(deaths, 0);
    dict->removeObjectForKey(7);
    EXPECT_EQ(deaths, 1);
}

TEST(Containers, DictionaryReplacingAKeyMovesItToTheEnd) {
    eng::RefPtr<eng::IntDictionary> dict(eng::IntDictionary::create());
    eng::RefString* a = eng::RefString::create("a");
    eng::RefString* b = eng::RefString::create("b");
    eng::RefString* c = eng::RefString::create("c");
    dict->setObject(a, 1);
    dict->setObject(b, 2);
    // Values are compared by identity, so storing the object already held under a key does not
    // reorder the keys.
    dict->setObject(a, 1);  // same object: stays first
    EXPECT_EQ(dict->allKeys(), (std::vector<int>{1, 2}));
    dict->setObject(c, 1);  // a different object: the key moves to the end
    EXPECT_EQ(dict->allKeys(), (std::vector<int>{2, 1}));
    EXPECT_EQ(dict->get<eng::RefString>(1)->getString(), "c");
    // A missing key gives null and is not an error.
    EXPECT_EQ(dict->objectForKey(3), nullptr);
    eng::AutoreleasePool::getInstance()->drain();
}

TEST(Containers, StringNumbersParseTheLeadingPart) {
    EXPECT_EQ(eng::RefString::create("42abc")->intValue(), 42);
    // Text without a leading number gives 0.
    EXPECT_EQ(eng::RefString::create("x")->intValue(), 0);
    EXPECT_FLOAT_EQ(eng::RefString::create("2.5")->floatValue(), 2.5f);
    eng::AutoreleasePool::getInstance()->drain();
}

}  // namespace
