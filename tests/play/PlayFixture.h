#pragma once
// A launched game in a headless 640 x 960 window: the level map in the scene,
// the generated assets and configuration database, saves in a fresh data
// directory, every game singleton at first use, a fixed seed and a fixed game
// clock. Nothing else is loaded: opening a level has to load what it needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "tests/support/TestSupport.h"

class BaseBubble;
class BaseDataBoard;
class GameLayerDialog;
class LevelLayer;

namespace play {

class PlayFixture : public testsupport::HeadlessFixture {
protected:
    static constexpr long kSeed = 20261223;
    static constexpr long long kClockMillis = 1'700'000'000'000LL;

    void SetUp() override;
    void TearDown() override;

    // Most cases open levels straight away: the start screen is skipped, so the
    // first frame loads everything at once and shows the map. A fixture that
    // looks at the start screen itself answers true.
    virtual bool WithStartScreen() const { return false; }
    // Levels open with their lessons, as the game plays them. A fixture about
    // something a lesson would get in the way of (the free props it hands out
    // and uses, the screen it covers) answers false: its levels teach nothing.
    virtual bool WithLessons() const { return true; }
    // Analytics stay off unless a fixture that counts what the game reports
    // answers true: they are then started afresh at each launch.
    virtual bool WithAnalytics() const { return false; }
    // With the start screen: the frames until its start button shows, then the press.
    void PassStartScreen();

    // The game closed and launched again from nothing: a new data directory,
    // the same seed and clock.
    void Relaunch() {
        TearDown();
        SetUp();
    }
    // The game closed and launched again on the same save, the game clock
    // reading `clockMillis` at launch.
    void RelaunchKeepingSave(long long clockMillis) {
        keepSave_ = true;
        clockAtLaunch_ = clockMillis;
        TearDown();
        SetUp();
        keepSave_ = false;
    }
    // OpenLevelDirectly, then the frames until the first shot is loaded, and
    // the level's lesson tapped away.
    void OpenLevel(int level);

    GameLayerDialog* Screen() const;
    BaseDataBoard* Board() const;
    LevelLayer* map() const { return map_; }
    const std::string& dataDir() const { return dataDir_->path(); }

    int Played(const std::string& file) const;
    bool Logged(const std::string& text) const;

    // A shot can be aimed and fired now: the cannon is loaded, the level is on
    // and undecided, no shot is in the air and no dialog covers the screen.
    bool TurnOpen() const;
    // A lesson screen covers the game screen.
    bool LessonUp() const;
    // Design rectangles a finger must not start on to aim: the cat and the
    // game screen's buttons.
    std::vector<eng::Rect> NodesToAvoid() const;

    // Presses at `from`, drags to `to` over `frames` frames and lifts there.
    // A lesson screen that is up is tapped away first.
    void Shoot(const eng::Vec2& from, const eng::Vec2& to, unsigned long frames = 8) {
        if (LessonUp()) DismissLessons();
        Drag(from.x, from.y, to.x, to.y, frames);
    }

    std::vector<std::string> log_;

private:
    std::unique_ptr<testsupport::TempDir> dataDir_;  // a new one at every SetUp
    bool keepSave_ = false;                          // RelaunchKeepingSave: the same one
    long long clockAtLaunch_ = kClockMillis;
    LevelLayer* map_ = nullptr;
};

// The number of bodies falling in the physics world.
int FallingBodyCount();

}  // namespace play
