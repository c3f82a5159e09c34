/*
 * Saves the current frame as a PNG by reading the renderer's pixels back into an SDL surface; each
 * step that can fail logs a line and gives false.
 */
#include "engine/Backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Log.h"
#include "engine/Renderer.h"

namespace eng {

bool Backend::saveScreenshot(const std::string& path) const {
    Renderer* renderer = getRenderer();
    if (!renderer) {
        Log("screenshot %s: no renderer", path.c_str());
        return false;
    }
    SDL_Surface* pixels = renderer->readPixels();
    if (!pixels) {
        Log("screenshot %s: cannot read the frame back: %s", path.c_str(), SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(pixels, path.c_str()) == 0;
    if (!ok) Log("screenshot %s: cannot write the PNG: %s", path.c_str(), IMG_GetError());
    // The surface is freed here whether or not the write succeeded.
    SDL_FreeSurface(pixels);
    return ok;
}

}  // namespace eng
