#pragma once
// The start every screen benchmark shares: a headless 640 x 960 window, the
// build's generated assets, saves in a fresh temporary directory, scrambled
// images read as the game reads them.
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"

namespace benchsupport {

// False with `error` set when the window or the directory cannot be made.
inline bool StartHeadlessGame(const char* name, std::string& error) {
    eng::SetLogQuiet(true);
    auto backend = eng::HeadlessBackend::create(640, 960, "", error);
    if (!backend) return false;
    eng::Director::getInstance()->setBackend(std::move(backend));
    std::string dir = std::string("/tmp/") + name + "_XXXXXX";
    if (!mkdtemp(dir.data())) {
        error = "no temporary directory";
        return false;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({std::string(BUBBLES_BENCH_ASSET_DIR) + "/"});
    files->setWritablePath(dir + "/");
    eng::TextureCache::setImageUnscramble(true);
    return true;
}

}  // namespace benchsupport
