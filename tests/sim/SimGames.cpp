/*
 * Gives tests one lazily started bot, shared for the whole process together with its scratch save
 * directory, and lists the level numbers found by file name.
 */
#include "tests/sim/SimGames.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace simtest {

BotPlayer& Bot() {
    static std::unique_ptr<testsupport::TempDir> save;
    // Declared after save, so it is destroyed first, while its save directory still exists.
    static std::unique_ptr<BotPlayer> bot;
    if (!bot) {
        save = std::make_unique<testsupport::TempDir>();
        bot = std::make_unique<BotPlayer>();
        std::string error;
        if (!bot->Init(testsupport::AssetDir(), save->path(), error)) {
            ADD_FAILURE() << "the bot cannot start: " << error;
        }
    }
    return *bot;
}

std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    std::error_code ec;
    // With ec given, a missing directory yields an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(BUBBLES_LEVEL_SOURCE_DIR, ec)) {
        const std::string name = entry.path().filename().string();
        // levelNNN.txt and nothing else (PLAYTEST.md and the like sit beside them).
        if (name.size() != 12 || name.compare(0, 5, "level") != 0 || name.compare(8, 4, ".txt") != 0) continue;
        if (!std::all_of(name.begin() + 5, name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) continue;
        // Parsing stops at the dot: level012.txt gives 12.
        levels.push_back(std::atoi(name.c_str() + 5));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

}  // namespace simtest
