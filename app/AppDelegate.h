#pragma once
// The application's three moments: launch, going to the background, coming
// back. Launch builds the game's one scene with the level map in it; every
// later screen is a layer over that map.
#include <functional>

namespace eng {
class Director;
}

class AppDelegate {
public:
    // `attachView` gives the director its window or off-screen surface; it is
    // called once, at its place in the launch order. May be empty when the
    // director already has its backend.
    explicit AppDelegate(std::function<void(eng::Director*)> attachView = {});

    // Always true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    std::function<void(eng::Director*)> attachView_;
};
