#pragma once
// A headless engine with the game's generated art and packaged configuration:
// the game's sheets and animations are loaded, saves go to a fresh directory,
// every game singleton starts from first use, and log lines are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Util.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "media/DataModel.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

class GameArtFixture : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        eng::SetLogQuiet(true);
        eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
        ResetGameSingletons();
        // The data model remembers which sheets it loaded; the engine's caches were just emptied.
        DataModel::ResetForTest();
        eng::FileUtils* files = eng::FileUtils::getInstance();
        files->setSearchPaths({AssetDir()});
        files->setWritablePath(dataDir_.path());
        eng::TextureCache::setImageUnscramble(true);
        Util::sharedUtil()->InitData();
        DataModel* model = DataModel::sharedDataModel();
        for (const char* sheet : {"game/bubble.plist", "game/game.plist", "game/game_up.plist", "game/game_down.plist",
                                  "game/property.plist"})
            model->LoadPlist(sheet);
        for (const char* anim : {"game/anim/bubble_animations.plist", "game/anim/container_animations.plist",
                                 "game/anim/cat_animations.plist", "game/anim/property_effect_animations.plist"})
            eng::AnimationCache::getInstance()->addAnimationsWithFile(anim);
    }
    void TearDown() override {
        ResetGameSingletons();
        DataModel::ResetForTest();
        HeadlessFixture::TearDown();
        eng::TextureCache::setImageUnscramble(false);
        eng::SetLogSink({});
        eng::SetLogQuiet(false);
    }

    int Played(const std::string& file) const {
        int n = 0;
        for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) n += e == file;
        return n;
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : log_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    TempDir dataDir_;
    std::vector<std::string> log_;
};

}  // namespace testsupport
