// Benchmarks of the rules. Boards are built through the bubble factory as a
// level would be; the singletons are set up headless (no window, no scene).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFactory.h"
#include "bubbles/NormalBubble.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "gameplay/Box2dUtil.h"
#include "progress/BaseData.h"

namespace {

// Once per process: scale factors of the design screen, a scratch save
// directory, a level with shots, quiet logs.
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::SetLogQuiet(true);
    char dir[] = "/tmp/bubbles-bench-XXXXXX";
    if (mkdtemp(dir)) eng::FileUtils::getInstance()->setWritablePath(std::string(dir) + "/");
    Util::sharedUtil()->InitData(eng::Size(640, 960));
    LevelDataPtr level = LevelData::create();
    level->setShootBubbleCount(30);
    BaseData::sharedBaseData()->setLevelData(level);
    BaseDataBoard::sharedBaseDataBoard()->setIsPlayingGame(true);
}

// Fills the board from rows of colour digits ('.' empty).
void BuildBoard(const std::vector<std::string>& rows) {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    board->ResetData();
    board->setIsPlayingGame(true);
    BubbleFactory* factory = BubbleFactory::sharedBubbleFactory();
    factory->setColorFactor(8);
    Util* util = Util::sharedUtil();
    int largest = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        int col = 0;
        for (char ch : rows[r]) {
            if (ch == ' ') continue;
            if (ch >= '1' && ch <= '8') {
                auto a = BubbleAttribute::create();
                a->setRow(static_cast<int>(r));
                a->setCol(col);
                a->setType(1);
                a->setColor(ch - '0');
                if (BaseBubble* b = factory->GetBubble(a.get(), nullptr, nullptr)) {
                    b->setPosition(util->GetBubbleCCPoint(b->getRow(), b->getCol()));
                    board->getBubbleDictionary()->setObject(b, BaseBubble::Key(b->getRow(), b->getCol()));
                    largest = static_cast<int>(r);
                }
            }
            ++col;
        }
    }
    board->setCurrentRow(largest);
    board->GetCurrentRowIndex();
}

std::vector<std::string> FullBoard(int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < 11 - r % 2; ++c) row += static_cast<char>('1' + (r * 3 + c) % 6);
        out.push_back(row);
    }
    return out;
}

// The aiming line on a full board of 15 rows, scrolled so that its lowest row
// is in view: the trace runs in board coordinates from the cannon bubble.
void BM_TraceAimingLine(benchmark::State& state) {
    SetUpOnce();
    BuildBoard(FullBoard(15));
    Util* util = Util::sharedUtil();
    const float scroll = (BaseDataBoard::sharedBaseDataBoard()->getCurrentRow() - 10) * 50.17f;
    const eng::Vec2 start = util->GetCCPoint(320, 200) - eng::Vec2(0, scroll);
    const eng::Vec2 targets[] = {start + eng::Vec2(0, 400), start + eng::Vec2(300, 250), start + eng::Vec2(-250, 300)};
    size_t points = 0;
    int i = 0;
    for (auto _ : state) {
        eng::RefArray* line = util->GetLinePoint(targets[i++ % 3], start, 0);
        points += line->count();
        benchmark::DoNotOptimize(line);
        // The arrays are autoreleased; drop them as a frame would.
        line->retain();
        line->release();
    }
    state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TraceAimingLine)->Unit(benchmark::kMicrosecond);

// A shot that completes a group of 30 and cuts 60 bubbles off from row 0.
void BM_ResolveBigBurst(benchmark::State& state) {
    SetUpOnce();
    std::vector<std::string> rows = {
        "22222222222",           // row 0 holds the group
        "1111111111",            // rows 1 to 3: the group of 30 with the shot
        "11111111111",
        "11111111",              // (3, 8) is where the shot lands
        "33333333333",           // rows 4 to 9: 60 bubbles hanging from the group
        "3333333333",
        "33333333333",
        "3333333333",
        "33333333333",
        "3333333",
    };
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    size_t fell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BuildBoard(rows);
        auto a = BubbleAttribute::create();
        a->setType(1);
        a->setColor(BubbleFactory::sharedBubbleFactory()->ColorTransformation(1));
        BaseBubble* shot = BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), nullptr, nullptr);
        shot->setPosition(Util::sharedUtil()->GetBubbleCCPoint(3, 8));
        shot->setRowCol(3, 8);
        board->getBubbleDictionary()->setObject(shot, BaseBubble::Key(3, 8));
        board->setCurrentReadyBubble(shot);
        const size_t before = board->getBubbleDictionary()->count();
        state.ResumeTiming();

        board->HitedBubble();

        state.PauseTiming();
        fell += before - board->getBubbleDictionary()->count();
        board->setCurrentReadyBubble(nullptr);
        board->setWaiteBubble(nullptr);
        // The burst animations would play out over the next frames; no frames
        // run here, so they are dropped rather than left to pile up.
        eng::Director::getInstance()->getActionManager()->removeAllActions();
        eng::AutoreleasePool::getInstance()->drain();
        state.ResumeTiming();
    }
    state.counters["removed"] = benchmark::Counter(static_cast<double>(fell), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResolveBigBurst)->Unit(benchmark::kMicrosecond);

// N falling bubbles spread over the width, high up, in the level's world.
std::vector<eng::RefPtr<BaseBubble>> MakeFallingWorld(int n) {
    Box2dUtil* physics = Box2dUtil::sharedBox2dUtil();
    physics->InitBox2d();
    std::vector<eng::RefPtr<BaseBubble>> bubbles;
    for (int i = 0; i < n; ++i) {
        BaseBubble* b = NormalBubble::create();
        b->setTag(BaseBubble::kFallingTag);
        b->setPosition(40.0f + static_cast<float>((i * 37) % 560), 900.0f + static_cast<float>(i % 7) * 10);
        physics->CreateBodyInBox2d(b, static_cast<float>((i % 9) - 4), 25);
        bubbles.emplace_back(b);
    }
    return bubbles;
}

// Keeps the bubbles falling above the containers: every 30 steps they are
// lifted back to the top (outside the timing).
void Relift(b2World* world, int n) {
    int i = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() != b2_dynamicBody) continue;
        body->SetTransform(b2Vec2((40.0f + static_cast<float>((i * 37) % 560)) / 32.0f, 28.0f), 0);
        body->SetLinearVelocity(b2Vec2(0, 0));
        ++i;
    }
    (void)n;
}

void BM_PhysicsStepBox2dUtil(benchmark::State& state) {
    SetUpOnce();
    const int n = static_cast<int>(state.range(0));
    auto bubbles = MakeFallingWorld(n);
    Box2dUtil* physics = Box2dUtil::sharedBox2dUtil();
    int steps = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(physics->UpdateBox2d(1.0f / 60.0f));
        if (++steps % 30 == 0) {
            state.PauseTiming();
            Relift(physics->getWorld(), n);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStepBox2dUtil)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRawBox2d(benchmark::State& state) {
    SetUpOnce();
    const int n = static_cast<int>(state.range(0));
    auto bubbles = MakeFallingWorld(n);
    b2World* world = Box2dUtil::sharedBox2dUtil()->getWorld();
    int steps = 0;
    for (auto _ : state) {
        world->Step(1.0f / 60.0f, 10, 0);
        world->ClearForces();
        if (++steps % 30 == 0) {
            state.PauseTiming();
            Relift(world, n);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStepRawBox2d)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
