// The game screen's busiest frame against the floor set by SDL itself.
//
// Level 1 is opened straight from a launched game (the level map under it) in
// the headless 640 x 960 window, its board is filled down to row 11 and sixty
// bubbles are set falling through the bumpers; a bubble about to reach the
// containers is lifted back to the top, so every frame has the same load.
//   - BM_BusiestFrame: one whole frame (input, scheduler with the physics
//     step and the score readout, actions, the software draw) and, in the
//     same iteration, SDL alone replaying exactly the SDL calls that frame
//     made (bench/support/PairedFrame.h). The ratio is the cost of the engine
//     and the game on top of SDL's own drawing.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleFactory.h"
#include "bubbles/NormalBubble.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/GameView.h"
#include "gameplay/OpenLevel.h"
#include "ui/DialogFactory.h"
#include "ui/LevelLayer.h"
#include "ui/StartLayerDialog.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/PairedFrame.h"

namespace {

constexpr int kFalling = 60;
constexpr int kLastRow = 11;
constexpr float kLiftBelowY = 170;  // under the lowest bumpers, above the containers

struct Scene {
    bool ok = false;
    std::string error;
    int boardBubbles = 0;
};

// Lifts bubbles that are about to land back to the top, so the fall never ends.
void KeepFalling() {
    Box2dUtil* physics = Box2dUtil::sharedBox2dUtil();
    b2World* world = physics->getWorld();
    if (!world) return;
    int i = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext(), ++i) {
        if (body->GetType() != b2_dynamicBody) continue;
        auto* sprite = reinterpret_cast<eng::Sprite*>(body->GetUserData().pointer);
        if (!sprite || sprite->getPositionY() > kLiftBelowY) continue;
        const float x = 60.0f + float((i * 97) % 520);
        body->SetTransform(b2Vec2(physics->ToMetresX(x), physics->ToMetresY(800)), 0);
        body->SetLinearVelocity(b2Vec2(float((i % 7) - 3), 0));
        sprite->setPosition(x, 800);
    }
}

int FallingCount() {
    b2World* world = Box2dUtil::sharedBox2dUtil()->getWorld();
    int n = 0;
    if (world)
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody;
    return n;
}

NormalBubble* MakeBubble(int color, const eng::Vec2& at) {
    NormalBubble* b = NormalBubble::create();
    if (!b || !b->SetBubbleColor(static_cast<BubbleColor>(color))) return nullptr;
    GameView* view = GameView::sharedGameView();
    b->SetLayer(view->getGamePageLayer(), view->getEffectLayer());
    b->setScale(Util::sharedUtil()->getScaleX());
    b->setPosition(at);
    view->getBubbleBatch()->addChild(b, 0);
    return b;
}

const Scene& BuildScene() {
    static Scene scene;
    static bool built = false;
    if (built) return scene;
    built = true;
    if (!benchsupport::StartHeadlessGame("bench_play", scene.error)) return scene;
    eng::Director* director = eng::Director::getInstance();
    srand48(7);
    // As launching with a level to open leaves it: one scene with the level
    // map, no start screen in front.
    StartLayerDialog::SetSkipStartScreen(true);
    eng::Scene* root = eng::Scene::create();
    if (LevelLayer* map = LevelLayer::create()) root->addChild(map);
    director->runWithScene(root);
    if (!OpenLevelDirectly(1, scene.error)) return scene;
    // The pre-level notice: 1 s until it comes, 3 s of goal, 1.9 s of ready and go.
    director->mainLoop(420);

    // Every empty cell down to row 11 gets a bubble.
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    Util* util = Util::sharedUtil();
    eng::Vec2 page = GameView::sharedGameView()->getGamePageLayer()->getPosition();
    for (int row = 0; row <= kLastRow; ++row)
        for (int col = 0; col < (row % 2 ? 10 : 11); ++col) {
            if (board->IsHaveBubble(row, col)) continue;
            NormalBubble* b = MakeBubble(1 + (row * 3 + col) % 4, util->GetBubbleCCPoint(row, col) - page);
            if (!b) continue;
            b->setRowCol(row, col);
            board->getBubbleDictionary()->setObject(b, row * 11 + col);
        }
    board->setCurrentRow(kLastRow);
    scene.boardBubbles = int(board->getBubbleDictionary()->count());
    // Sixty bubbles dropping through the bumpers.
    for (int i = 0; i < kFalling; ++i) {
        NormalBubble* b = MakeBubble(1 + i % 4, eng::Vec2(60.0f + float((i * 53) % 520), 480.0f + float((i * 37) % 300)) - page);
        if (b) b->BubbleFall();
    }
    DialogFactory::GetInstance()->UpdateBox2d();
    // Into the steady state: bumpers settled, bubbles spread over the field.
    for (int i = 0; i < 120; ++i) {
        director->mainLoop(1);
        KeepFalling();
    }
    scene.ok = FallingCount() >= kFalling;
    if (!scene.ok) scene.error = "the bubbles did not keep falling";
    return scene;
}

// One whole frame (input, scheduler with the physics step and the score
// readout, actions, the software draw) paired with SDL alone replaying the
// frame's own SDL calls; the lifting of landed bubbles is untimed.
void BM_BusiestFrame(benchmark::State& state) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    // BUBBLES_BENCH_SHOTS=1 writes the frame, to see what is measured.
    if (std::getenv("BUBBLES_BENCH_SHOTS")) director->saveScreenshot("/tmp/play_bench_frame.png");
    benchsupport::RunPairedFrames(state, [director] { director->mainLoop(1); }, KeepFalling);
    state.counters["quads"] = director->getRenderer()->getDrawCallCount();
    state.counters["falling"] = FallingCount();
    state.counters["board"] = scene.boardBubbles;
}
BENCHMARK(BM_BusiestFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
