// One frame of the engine against plain SDL: N alpha-blended 58x58 sprites at
// random positions, a quarter of them rotated, drawn by the software renderer
// into a 640x960 surface. The engine side also runs the scheduler, a few
// actions and the node tree walk, as a real frame does.
//   - BM_EngineOverReplay: the fair pair. Every iteration runs one engine
//     frame and then replays exactly the SDL calls that frame made (see
//     bench/support/PairedFrame.h); the ratio is the engine's own cost.
//   - BM_EngineOverRaw: the engine frame beside a hand-written SDL frame of
//     the same layout (integer rectangles, every quad through
//     SDL_RenderCopyEx): not the same calls, kept to compare with earlier runs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "bench/support/PairedFrame.h"

namespace {

constexpr int kW = 640, kH = 960, kSide = 58;

// A bubble-like disc with a soft edge, so blending does real work.
SDL_Surface* MakeBubble() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    const float c = kSide / 2.0f;
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kSide; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            float a = d >= 1 ? 0 : (d > 0.85f ? (1 - d) / 0.15f : 1);
            row[x * 4 + 0] = uint8_t(80 + 150 * (1 - d > 0 ? 1 - d : 0));
            row[x * 4 + 1] = uint8_t(120 + x * 2);
            row[x * 4 + 2] = uint8_t(200 - y);
            row[x * 4 + 3] = uint8_t(a * 255);
        }
    }
    return s;
}

struct Placement {
    float x, y, angle;
};

std::vector<Placement> Layout(int n) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, kW), py(0, kH), pa(0, 360);
    std::vector<Placement> out;
    for (int i = 0; i < n; ++i) out.push_back({px(rng), py(rng), i % 4 == 0 ? pa(rng) : 0.0f});
    return out;
}

// The engine's frame: a scene of sprites on a layer, a few of them moving.
class EngineScene {
public:
    explicit EngineScene(int n) {
        eng::SetLogQuiet(true);
        auto backend = eng::HeadlessBackend::create(kW, kH, "", error_);
        if (!backend) return;
        director_ = eng::Director::getInstance();
        director_->setBackend(std::move(backend));
        SDL_Surface* bubble = MakeBubble();
        eng::RefPtr<eng::Texture2D> texture = eng::Texture2D::createWithSurface(bubble);
        SDL_FreeSurface(bubble);
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        std::vector<Placement> layout = Layout(n);
        for (size_t i = 0; i < layout.size(); ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(texture);
            s->setPosition(layout[i].x, layout[i].y);
            s->setRotation(layout[i].angle);
            layer->addChild(s);
            // A few sprites move back and forth all the time, as flying and falling bubbles do.
            if (i % 50 == 1) {
                auto* there = eng::MoveBy::create(0.5f, eng::Vec2(30, -20));
                auto* back = eng::MoveBy::create(0.5f, eng::Vec2(-30, 20));
                s->runAction(eng::RepeatForever::create(eng::Sequence::create(there, back)));
            }
        }
        director_->runWithScene(scene);
        director_->drawScene(1.0f / 60);  // settle the scene change outside the timing
    }
    ~EngineScene() { eng::Director::resetInstance(); }
    bool ok() const { return director_ != nullptr; }
    const std::string& error() const { return error_; }
    void frame() { director_->drawScene(1.0f / 60); }
    int draws() const { return director_->getRenderer()->getDrawCallCount(); }

private:
    eng::Director* director_ = nullptr;
    std::string error_;
};

// The same picture with plain SDL calls.
class RawScene {
public:
    explicit RawScene(int n) : layout_(Layout(n)) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        r_ = SDL_CreateSoftwareRenderer(target_);
        SDL_Surface* bubble = MakeBubble();
        tex_ = SDL_CreateTextureFromSurface(r_, bubble);
        SDL_FreeSurface(bubble);
        SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
    }
    ~RawScene() {
        SDL_DestroyTexture(tex_);
        SDL_DestroyRenderer(r_);
        SDL_FreeSurface(target_);
    }
    void frame() {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        for (const Placement& p : layout_) {
            SDL_Rect d{int(p.x) - kSide / 2, kH - int(p.y) - kSide / 2, kSide, kSide};
            SDL_RenderCopyEx(r_, tex_, nullptr, &d, p.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r_);
    }

private:
    std::vector<Placement> layout_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    SDL_Texture* tex_ = nullptr;
};

void BM_EngineFrame(benchmark::State& state) {
    EngineScene scene(int(state.range(0)));
    if (!scene.ok()) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    for (auto _ : state) scene.frame();
    state.counters["draws"] = scene.draws();
}

void BM_RawSdlFrame(benchmark::State& state) {
    RawScene scene(int(state.range(0)));
    for (auto _ : state) scene.frame();
}

// Both frames back to back in every iteration, so load from other processes
// hits them alike; reports the median of the per-iteration ratios.
void BM_EngineOverRaw(benchmark::State& state) {
    EngineScene engine(int(state.range(0)));
    RawScene raw(int(state.range(0)));
    if (!engine.ok()) {
        state.SkipWithError(engine.error().c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    double engineSum = 0, rawSum = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        raw.frame();
        auto t1 = Clock::now();
        engine.frame();
        auto t2 = Clock::now();
        double r = std::chrono::duration<double>(t1 - t0).count();
        double e = std::chrono::duration<double>(t2 - t1).count();
        rawSum += r;
        engineSum += e;
        ratios.push_back(e / r);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty()) state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["engine_ms"] = engineSum * 1000 / double(std::max<size_t>(1, ratios.size()));
    state.counters["raw_ms"] = rawSum * 1000 / double(std::max<size_t>(1, ratios.size()));
}

void BM_EngineOverReplay(benchmark::State& state) {
    EngineScene engine(int(state.range(0)));
    if (!engine.ok()) {
        state.SkipWithError(engine.error().c_str());
        return;
    }
    benchsupport::RunPairedFrames(state, [&engine] { engine.frame(); });
}

}  // namespace

BENCHMARK(BM_EngineOverReplay)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RawSdlFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOverRaw)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
