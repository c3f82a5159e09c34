// The platform bridge over a scripted host, and the desktop host the game ships with.
#include <gtest/gtest.h>

#include "app/PlatformUtil.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "media/DataModel.h"

namespace {

// Drives the platform bridge over a host that counts the calls reaching it, then checks the
// desktop host both directly and as the bridge's default. The bridge, the data model and the
// director are process-wide, so the fixture resets them around each test. The counters belong to
// the fixture, not to the host, because the host is handed over to the bridge.
struct HostCalls {
    int version = 0, music = 0, feedback = 0, exits = 0;
};

class ScriptedHost : public PlatformHost {
public:
    // Keeps a reference to the counters, so they must outlive the host.
    ScriptedHost(HostCalls& calls, std::string version, int music)
        : calls_(calls), version_(std::move(version)), music_(music) {}
    std::string GetVersionName() override {
        ++calls_.version;
        return version_;
    }
    int GetMusicSwitch() override {
        ++calls_.music;
        return music_;
    }
    void OpenFeedback() override { ++calls_.feedback; }
    void ExitGame() override { ++calls_.exits; }
    void setMusic(int v) { music_ = v; }

private:
    HostCalls& calls_;
    std::string version_;
    int music_;
};

class Platform : public ::testing::Test {
protected:
    void SetUp() override { PlatformUtil::ResetForTest(); }
    void TearDown() override {
        PlatformUtil::ResetForTest();
        DataModel::ResetForTest();
        eng::Director::resetInstance();
        // Drained last, so whatever the resets above leave in the pool goes too.
        eng::AutoreleasePool::getInstance()->drain();
    }
    HostCalls calls;
};

TEST_F(Platform, VersionIsReadOnceAndTheMusicSwitchAtEveryCall) {
    // Longer than any fixed buffer and ending in a four-byte character: kept whole.
    const std::string version = std::string(300, '9') + " \xF0\x9F\x98\x80";
    auto host = std::make_unique<ScriptedHost>(calls, version, 1);
    // Taken before the move empties the pointer; usable only while the bridge still holds this
    // host.
    ScriptedHost* h = host.get();
    PlatformUtil::SetHost(std::move(host));

    PlatformUtil* util = PlatformUtil::GetInstance();
    EXPECT_TRUE(util->IsReady());
    EXPECT_EQ(util->GetVersionName(), version);
    EXPECT_EQ(PlatformUtil::GetInstance(), util);
    // One read covers the set-up, both GetInstance calls and the getter.
    EXPECT_EQ(calls.version, 1);

    EXPECT_EQ(util->GetMusicSwitch(), 1);
    h->setMusic(0);
    EXPECT_EQ(util->GetMusicSwitch(), 0);
    EXPECT_EQ(calls.music, 2);

    EXPECT_EQ(util->OpenFeedback(), 1);
    EXPECT_EQ(DataModel::sharedDataModel()->OpenFeedback(), 1) << "the data model asks through the bridge";
    // Two calls by different routes, one count each: both reached the same host.
    EXPECT_EQ(calls.feedback, 2);
    util->ExitGame();
    EXPECT_EQ(calls.exits, 1);
    EXPECT_EQ(calls.version, 1) << "never read again";
}

TEST_F(Platform, DesktopHost) {
    struct Case {
        bool muted;
        int music;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        auto host = CreateDesktopPlatformHost(c.muted);
        EXPECT_EQ(host->GetMusicSwitch(), c.music) << "muted " << c.muted;
        EXPECT_EQ(host->GetVersionName(), BUBBLES_VERSION_NAME);
    }
    // A fresh director, so the quit request seen below can only come from this ExitGame.
    eng::Director::resetInstance();
    CreateDesktopPlatformHost(false)->ExitGame();
    EXPECT_TRUE(eng::Director::getInstance()->isQuitRequested()) << "leaving ends the main loop";

    // Without a host set, the build's own host answers.
    PlatformUtil::ResetForTest();
    EXPECT_EQ(PlatformUtil::GetInstance()->GetVersionName(), BUBBLES_VERSION_NAME);
    EXPECT_EQ(PlatformUtil::GetInstance()->GetMusicSwitch(), 1);
}

}  // namespace
