#pragma once
// An engine frame beside SDL alone doing exactly the same drawing: every
// iteration runs one frame of the engine with its SDL calls recorded, then
// replays those calls straight through SDL on the same renderer. Both sides
// draw the same quads of the same frame; the ratio is what the engine and the
// game add (scene walk, transforms, scheduler, actions, game logic) on top of
// SDL's own drawing. The first iteration also checks that the replay gives the
// frame's picture, pixel for pixel ("same_picture" = 1).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "engine/Director.h"
#include "engine/RenderRecording.h"
#include "engine/Renderer.h"

namespace benchsupport {

inline bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                        static_cast<const char*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
            return false;
    return true;
}

// `frame` runs one whole engine frame (e.g. Director::mainLoop(1));
// `between`, untimed, keeps the scene in its steady state.
inline void RunPairedFrames(benchmark::State& state, const std::function<void()>& frame,
                            const std::function<void()>& between = {}) {
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* renderer = director->getRenderer();
    SDL_Renderer* sdl = renderer->getSdlRenderer();
    using Clock = std::chrono::steady_clock;
    eng::RenderRecording recording;
    double engineSeconds = 0, rawSeconds = 0;
    bool checked = false, same = false;
    size_t calls = 0;
    for (auto _ : state) {
        recording.clear();
        renderer->setRecording(&recording);
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        renderer->setRecording(nullptr);
        SDL_Surface* engineShot = checked ? nullptr : renderer->readPixels();
        const auto t2 = Clock::now();
        eng::ReplayRenderCalls(sdl, recording.calls);
        SDL_RenderFlush(sdl);
        const auto t3 = Clock::now();
        if (!checked) {
            SDL_Surface* replayShot = renderer->readPixels();
            same = recording.replayable && SamePixels(engineShot, replayShot);
            SDL_FreeSurface(replayShot);
            SDL_FreeSurface(engineShot);
            checked = true;
        }
        const double e = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += e;
        rawSeconds += std::chrono::duration<double>(t3 - t2).count();
        calls += recording.calls.size();
        state.SetIterationTime(e);
        if (between) between();
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["raw_sdl_ms"] = rawSeconds / n * 1e3;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
    state.counters["sdl_calls"] = double(calls) / n;
    state.counters["same_picture"] = same ? 1 : 0;
}

}  // namespace benchsupport
