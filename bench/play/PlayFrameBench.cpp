// The game screen's busiest frame against the floor set by SDL itself.
//
// Level 1 is opened straight from a launched game (the level map under it) in
// the headless 640 x 960 window, its board is filled down to row 11 and sixty
// bubbles are set falling through the bumpers; a bubble about to reach the
// containers is lifted back to the top, so every frame has the same load.
//   - BM_BusiestFrame: one whole frame: input, scheduler (the physics step
//     and the score readout), actions, the software draw.
//   - BM_RawSdlSameQuads: the quads that frame drew, replayed with
//     SDL_RenderCopyEx into the same surface (same textures, source rects,
//     sizes, angles, blending), after the same clear. Quads the frame drew
//     for labels and particles are replayed as glyph-sized quads.
//     copyExOnly:0 sends unturned quads through SDL_RenderCopy, as the engine
//     does; copyExOnly:1 sends every quad through SDL_RenderCopyEx.
// The ratio of the two is the cost of the engine and the game on top of SDL.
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

namespace {

constexpr int kFalling = 60;
constexpr int kLastRow = 11;
constexpr float kLiftBelowY = 170;  // under the lowest bumpers, above the containers

struct Quad {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
};

struct Scene {
    bool ok = false;
    std::string error;
    int boardBubbles = 0;
};

SDL_BlendMode ToSdl(eng::BlendMode m) {
    switch (m) {
        case eng::BlendMode::None: return SDL_BLENDMODE_NONE;
        case eng::BlendMode::Additive: return SDL_BLENDMODE_ADD;
        default: return SDL_BLENDMODE_BLEND;
    }
}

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
    eng::SetLogQuiet(true);
    auto backend = eng::HeadlessBackend::create(640, 960, "", scene.error);
    if (!backend) return scene;
    eng::Director* director = eng::Director::getInstance();
    director->setBackend(std::move(backend));
    char dir[] = "/tmp/bench_play_XXXXXX";
    if (!mkdtemp(dir)) {
        scene.error = "no temporary directory";
        return scene;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({std::string(BUBBLES_BENCH_ASSET_DIR) + "/"});
    files->setWritablePath(std::string(dir) + "/");
    eng::TextureCache::setImageUnscramble(true);
    srand48(7);
    // As launching leaves it: one scene with the level map.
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

// The quads the scene draws now, walked as the draw walks it.
void CollectSprites(eng::Node* node, const eng::AffineTransform& parent, float height, std::vector<Quad>& out) {
    if (!node->isVisible()) return;
    const eng::AffineTransform t = parent.concat(node->nodeToParentTransform());
    // Children are in drawing order: the frame just drawn sorted them.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) CollectSprites(children[i], t, height, out);
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (sprite && sprite->getTexture() && sprite->getTexture()->getSdlTexture() && sprite->getDisplayedOpacity() > 0 &&
        sprite->getTextureRect().size.width > 0) {
        const eng::Rect& src = sprite->getTextureRect();
        const float sx = std::sqrt(t.a * t.a + t.b * t.b), sy = std::sqrt(t.c * t.c + t.d * t.d);
        const float w = (sprite->isTextureRectRotated() ? src.size.height : src.size.width) * sx;
        const float h = (sprite->isTextureRectRotated() ? src.size.width : src.size.height) * sy;
        const eng::Size& cs = sprite->getContentSize();
        const eng::Vec2 centre = t.apply(eng::Vec2(cs.width / 2, cs.height / 2));
        Quad q;
        q.texture = sprite->getTexture()->getSdlTexture();
        q.src = SDL_Rect{int(src.origin.x), int(src.origin.y),
                         int(sprite->isTextureRectRotated() ? src.size.height : src.size.width),
                         int(sprite->isTextureRectRotated() ? src.size.width : src.size.height)};
        q.dst = SDL_FRect{centre.x - w / 2, height - centre.y - h / 2, w, h};
        q.angle = -std::atan2(t.b, t.a) * 57.29578;
        if (sprite->isTextureRectRotated()) q.angle -= 90;
        // A unit transform computed through sin and cos is a hair off zero.
        if (std::fabs(q.angle - 360.0 * std::round(q.angle / 360.0)) < 1e-3) q.angle = 0;
        if (t.a * t.d - t.b * t.c < 0) q.flip = SDL_FLIP_HORIZONTAL;
        const eng::Color3B& c = sprite->getDisplayedColor();
        q.r = c.r, q.g = c.g, q.b = c.b, q.a = sprite->getDisplayedOpacity();
        q.blend = ToSdl(sprite->getBlendMode());
        out.push_back(q);
    }
    for (; i < children.size(); ++i) CollectSprites(children[i], t, height, out);
}

void BM_BusiestFrame(benchmark::State& state) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(1);
        KeepFalling();
    }
    state.counters["quads"] = director->getRenderer()->getDrawCallCount();
    state.counters["falling"] = FallingCount();
    state.counters["board"] = scene.boardBubbles;
}
BENCHMARK(BM_BusiestFrame)->Unit(benchmark::kMillisecond);

void BM_RawSdlSameQuads(benchmark::State& state) {
    const Scene& scene = BuildScene();
    if (!scene.ok) {
        state.SkipWithError(("the scene could not be built: " + scene.error).c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    director->mainLoop(1);
    const int drawn = director->getRenderer()->getDrawCallCount();
    std::vector<Quad> quads;
    CollectSprites(director->getRunningScene(), eng::AffineTransform::identity(),
                   director->getRenderer()->getOutputSize().height, quads);
    const int sprites = int(quads.size());
    // Labels and particles draw quads of their own: glyph-sized quads of the
    // bubble sheet stand in for them, spread over the top bar and the field.
    SDL_Texture* sheet = nullptr;
    for (const Quad& q : quads)
        if (q.src.w <= 80 && q.src.h <= 80) sheet = q.texture;
    for (int i = sprites; i < drawn && sheet; ++i) {
        Quad q;
        q.texture = sheet;
        q.src = SDL_Rect{0, 0, 24, 32};
        q.dst = SDL_FRect{float(40 + (i * 41) % 560), float(40 + (i * 67) % 880), 24, 32};
        quads.push_back(q);
    }
    SDL_Renderer* sdl = director->getRenderer()->getSdlRenderer();
    // BUBBLES_BENCH_SHOTS=1 writes the frame and its replay, to check by eye
    // that the replay draws the same picture.
    const bool shots = std::getenv("BUBBLES_BENCH_SHOTS") != nullptr;
    if (shots) director->saveScreenshot("/tmp/play_bench_frame.png");
    // With state.range(0) set every quad goes through SDL_RenderCopyEx;
    // otherwise only the turned ones do and the rest take SDL_RenderCopy, the
    // cheapest call SDL has for each quad.
    const bool exOnly = state.range(0) != 0;
    int turned = 0;
    for (const Quad& q : quads) turned += q.angle != 0 || q.flip != SDL_FLIP_NONE;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Quad& q : quads) {
            SDL_SetTextureColorMod(q.texture, q.r, q.g, q.b);
            SDL_SetTextureAlphaMod(q.texture, q.a);
            SDL_SetTextureBlendMode(q.texture, q.blend);
            if (exOnly || q.angle != 0 || q.flip != SDL_FLIP_NONE)
                SDL_RenderCopyExF(sdl, q.texture, &q.src, &q.dst, q.angle, nullptr, q.flip);
            else
                SDL_RenderCopyF(sdl, q.texture, &q.src, &q.dst);
        }
        SDL_RenderFlush(sdl);
        benchmark::ClobberMemory();
    }
    state.counters["turned"] = turned;
    if (shots) director->saveScreenshot("/tmp/play_bench_replay.png");
    state.counters["quads"] = double(quads.size());
    state.counters["sprites"] = sprites;
    state.counters["framequads"] = drawn;
}
BENCHMARK(BM_RawSdlSameQuads)->Arg(0)->Arg(1)->ArgName("copyExOnly")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
