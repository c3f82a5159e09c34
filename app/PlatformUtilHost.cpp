// The host services of the desktop build.
#include "app/PlatformUtil.h"
#include "engine/Director.h"
#include "engine/Log.h"

#ifndef BUBBLES_VERSION_NAME
#define BUBBLES_VERSION_NAME ""
#endif

namespace {

// The mute choice is fixed at construction, so changing it means installing another host through
// PlatformUtil::SetHost.
class DesktopHost : public PlatformHost {
public:
    explicit DesktopHost(bool muted) : muted_(muted) {}
    std::string GetVersionName() override { return BUBBLES_VERSION_NAME; }
    int GetMusicSwitch() override { return muted_ ? 0 : 1; }
    void OpenFeedback() override { eng::Log("feedback: this platform has no feedback screen"); }
    void ExitGame() override { eng::Director::getInstance()->end(); }

private:
    bool muted_;
};

}  // namespace

std::unique_ptr<PlatformHost> CreateDesktopPlatformHost(bool muted) { return std::make_unique<DesktopHost>(muted); }

#ifndef __ANDROID__
// The default host is unmuted; a muted run has to pass CreateDesktopPlatformHost(true) to SetHost,
// before GetInstance first creates a host.
std::unique_ptr<PlatformHost> CreateDefaultPlatformHost() { return CreateDesktopPlatformHost(false); }
#endif
