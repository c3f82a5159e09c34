/*
 * Replays a recorded list of SDL calls on a renderer, with a case for each kind of call that reads
 * the fields the kind uses. Colour, blend mode and texture modulation are set again for every draw
 * that depends on them, so such a draw doesn't lean on what an earlier one left behind. Clip and
 * target do carry over to the calls after them, which is why the order must be kept.
 */
#include "engine/RenderRecording.h"

namespace eng {

// Texture pointers are used as recorded, so the textures must still exist and belong to `sdl`.
void ReplayRenderCalls(SDL_Renderer* sdl, const std::vector<RenderCall>& calls) {
    for (const RenderCall& c : calls) {
        switch (c.kind) {
            case RenderCall::Clear:
                SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderClear(sdl);
                break;
            case RenderCall::FillRect:
                SDL_SetRenderDrawBlendMode(sdl, c.blend);
                SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRect(sdl, &c.rect);
                break;
            case RenderCall::FillRectF:
                SDL_SetRenderDrawBlendMode(sdl, c.blend);
                SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(sdl, &c.dst);
                break;
            case RenderCall::Clip:
                SDL_RenderSetClipRect(sdl, &c.rect);
                break;
            case RenderCall::NoClip:
                SDL_RenderSetClipRect(sdl, nullptr);
                break;
            case RenderCall::Target:
                SDL_SetRenderTarget(sdl, c.texture);
                break;
            case RenderCall::Copy:
            case RenderCall::CopyEx:
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                SDL_SetTextureBlendMode(c.texture, c.blend);
                // Both kinds share the tint and blend set above; the null centre makes SDL turn
                // the image about the middle of `dst`.
                if (c.kind == RenderCall::Copy)
                    SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
                else
                    SDL_RenderCopyExF(sdl, c.texture, &c.src, &c.dst, c.angle, nullptr, c.flip);
                break;
            case RenderCall::Geometry:
                if (c.texture) {
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                    SDL_SetTextureBlendMode(c.texture, c.blend);
                } else {
                    SDL_SetRenderDrawBlendMode(sdl, c.blend);
                }
                // An empty index list goes in as null, and SDL then takes the vertices in order,
                // three to a triangle.
                SDL_RenderGeometry(sdl, c.texture, c.vertices.data(), int(c.vertices.size()),
                                   c.indices.empty() ? nullptr : c.indices.data(), int(c.indices.size()));
                break;
        }
    }
}

}  // namespace eng
