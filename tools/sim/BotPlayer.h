#pragma once
// A headless player of the rules: it sets a level up through the play
// controller, aims each shot by tracing candidate paths with the flight's own
// trace, fires through the controller, steps frames and the physics of the
// fall, and reads the outcome.
#include <memory>
#include <string>

namespace eng {
class Layer;
class HeadlessBackend;
}
class BaseLayer;

struct RunResult {
    bool played = false;  // false: the level has no configuration or map
    bool passed = false;
    float score = 0;
    int stars = 0;
    int shotsFired = 0;
    int shotsLeft = 0;
    const char* ended = "";  // why the bot stopped firing
};

class BotPlayer {
public:
    // Headless engine, the game's art and configuration from `assetDir`, a
    // scratch save in `saveDir`. False with `error` set when that fails.
    bool Init(const std::string& assetDir, const std::string& saveDir, std::string& error);
    RunResult PlayLevel(int level);
    // Passed levels are written to the save as the game writes them (off: the
    // save is left as it was, the figures alone count).
    void setSavePasses(bool on) { savePasses_ = on; }

private:
    // Frames until the turn is back with the player (or the level is decided).
    void WaitForTurn(int maxFrames);
    void Settle(int maxFrames);
    void StepFrame();
    // The board point to fire at, or false when nothing can be aimed.
    bool ChooseTarget(float& x, float& y);

    BaseLayer* gameLayer_ = nullptr;
    eng::Layer* page_ = nullptr;
    eng::Layer* top_ = nullptr;
    eng::Layer* effect_ = nullptr;
    bool falling_ = false;
    bool savePasses_ = false;
};
