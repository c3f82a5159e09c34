/*
 * Passes requests to a replaceable PlatformHost through a singleton made on first use.
 */
#include "app/PlatformUtil.h"

namespace {
PlatformUtil*& Slot() {
    static PlatformUtil* util = nullptr;
    return util;
}
std::unique_ptr<PlatformHost>& Host() {
    static std::unique_ptr<PlatformHost> host;
    return host;
}
// Builds the default host when none is set, which also covers SetHost with null.
PlatformHost* CurrentHost() {
    auto& host = Host();
    if (!host) host = CreateDefaultPlatformHost();
    return host.get();
}
}  // namespace

PlatformUtil::PlatformUtil() {
    ready_ = true;
    versionName_ = CurrentHost()->GetVersionName();
}

PlatformUtil* PlatformUtil::GetInstance() {
    auto*& util = Slot();
    if (!util) util = new PlatformUtil();
    return util;
}

void PlatformUtil::SetHost(std::unique_ptr<PlatformHost> host) { Host() = std::move(host); }

void PlatformUtil::ResetForTest() {
    delete Slot();
    Slot() = nullptr;
    // Dropping the host as well lets the next GetInstance read the version name from a fresh or
    // newly set host.
    Host().reset();
}

int PlatformUtil::GetMusicSwitch() { return CurrentHost()->GetMusicSwitch(); }

int PlatformUtil::OpenFeedback() {
    CurrentHost()->OpenFeedback();
    return 1;
}

void PlatformUtil::ExitGame() { CurrentHost()->ExitGame(); }
