#pragma once
// The bridge to the host application's services: the version name, the host's
// music switch, its feedback screen and ending the application. On Android the
// host is the app's Java side, reached through JNI; on the desktop a small host
// of our own answers (music on unless muted, the build's version name).
#include <memory>
#include <string>

// What a host offers. A service the host lacks answers "" or 0 and does nothing.
class PlatformHost {
public:
    virtual ~PlatformHost() = default;
    virtual std::string GetVersionName() = 0;
    virtual int GetMusicSwitch() = 0;
    virtual void OpenFeedback() = 0;
    virtual void ExitGame() = 0;
};

// The desktop host: music switch 1 (0 when muted), version BUBBLES_VERSION_NAME,
// no feedback screen, ExitGame ends the director's main loop.
std::unique_ptr<PlatformHost> CreateDesktopPlatformHost(bool muted);
// The Java host (app/jni/): static methods of com/morvane/game/platform/*.
std::unique_ptr<PlatformHost> CreateJniPlatformHost();
// The host of this build: the Java one on Android, the desktop one elsewhere.
std::unique_ptr<PlatformHost> CreateDefaultPlatformHost();

class PlatformUtil {
public:
    // On the first call the version name is read from the host, once.
    static PlatformUtil* GetInstance();
    // The host the singleton will use; call before the first GetInstance()
    // (later calls replace the host but not the version name already read).
    static void SetHost(std::unique_ptr<PlatformHost> host);
    static void ResetForTest();

    // Read afresh at every call; 1 means sound is wanted, 0 when the host cannot say.
    int GetMusicSwitch();
    int OpenFeedback();
    void ExitGame();
    const std::string& GetVersionName() const { return versionName_; }
    bool IsReady() const { return ready_; }

private:
    PlatformUtil();
    bool ready_ = false;
    std::string versionName_;
};
