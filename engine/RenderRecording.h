#pragma once
// The SDL calls one frame made, recorded by the renderer and replayed
// straight through SDL. A benchmark replays a frame's own calls to set the
// engine's cost beside SDL's for exactly the same drawing, and checks the
// replay gives the same picture.
#include <SDL.h>

#include <vector>

namespace eng {

struct RenderCall {
    enum Kind { Clear, FillRect, FillRectF, Clip, NoClip, Target, Copy, CopyEx, Geometry };
    Kind kind = Clear;
    SDL_Texture* texture = nullptr;   // Copy, CopyEx, Geometry (null: untextured), Target (null: the window)
    SDL_Rect src{}, rect{};           // Copy/CopyEx source; Clip and FillRect rectangle
    SDL_FRect dst{};                  // Copy/CopyEx destination; FillRectF rectangle
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{255, 255, 255, 255};  // texture colour and alpha mod, or the draw colour
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

struct RenderRecording {
    std::vector<RenderCall> calls;
    // False when the frame did something a replay cannot repeat (erasing on
    // the CPU reads pixels back).
    bool replayable = true;
    void clear() {
        calls.clear();
        replayable = true;
    }
};

// Issues the recorded calls, in order, on `sdl`.
void ReplayRenderCalls(SDL_Renderer* sdl, const std::vector<RenderCall>& calls);

}  // namespace eng
