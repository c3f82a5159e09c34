// The game binary: reads the command line, sets up files, sound and the window
// (or the headless surface), launches the game and runs its main loop.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/PlatformUtil.h"
#include "app/UmengUtil.h"
#include "board/Util.h"
#include "data/BaseDao.h"
#include "data/DataDirLock.h"
#include "data/SaveTransfer.h"
#include "data/UserDbKey.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/Log.h"
#include "engine/sdl/SdlWindowBackend.h"
#include "gameplay/LevelReplay.h"
#include "gameplay/OpenLevel.h"
#include "gameplay/ReplaySession.h"
#include "media/DataModel.h"
#include "progress/GameClock.h"
#include "progress/Preferences.h"
#include "ui/StartLayerDialog.h"

#ifndef BUBBLES_ASSET_DIR
#define BUBBLES_ASSET_DIR ""
#endif
#ifndef BUBBLES_BUILD_DIR
#define BUBBLES_BUILD_DIR ""
#endif

namespace {

constexpr int kWindowWidth = 640, kWindowHeight = 960;
// A headless replay runs on this long after its result, so a screenshot shows
// the result dialog in place.
constexpr unsigned long kFramesAfterReplay = 90;
// Where a headless run's clock starts unless --clock says: 2026-01-01 12:00 UTC.
constexpr int64_t kHeadlessStartMillis = 1767268800000LL;

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

std::string TakeSdlPath(char* path) {
    std::string out = path ? path : "";
    SDL_free(path);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cmd;
    ParseResult parsed = ParseCommandLine(argc, argv, cmd);
    if (!parsed.ok()) return Fail(parsed.message, parsed.exitCode);
    if (cmd.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (cmd.version) {
        std::printf("bubbles %s\n", BUBBLES_VERSION_NAME);
        return 0;
    }

    // A replay that cannot be read, or a record path that cannot take one, is
    // refused before anything starts.
    if (!cmd.record.empty()) {
        std::string error;
        if (!replay::CheckRecordPath(cmd.record, error)) return Fail(error);
    }
    replay::Replay replayed;
    if (!cmd.replay.empty()) {
        std::string error;
        if (!replay::Load(cmd.replay, replayed, error)) return Fail(error);
    }

    std::string message;
    std::string exeDir = TakeSdlPath(SDL_GetBasePath());
    // Beside the binary in a build or an unpacked archive; ../share/bubbles
    // in an installed layout (bin/bubbles).
    std::string besideExe;
    if (!exeDir.empty()) {
        besideExe = exeDir + "assets";
        if (!eng::FileUtils::getInstance()->isDirectoryExist(besideExe) &&
            eng::FileUtils::getInstance()->isDirectoryExist(exeDir + "../share/bubbles"))
            besideExe = exeDir + "../share/bubbles";
    }
    // The build's own assets are a fallback for binaries inside the build
    // tree only: an installed game that lost its share/bubbles must say so,
    // not quietly read a build directory that may be gone or newer.
    const std::string buildDir = BUBBLES_BUILD_DIR;
    const bool inBuildTree = buildDir.empty() || exeDir.compare(0, buildDir.size(), buildDir) == 0;
    std::string assets = ResolveAssetDir(cmd, besideExe, inBuildTree ? BUBBLES_ASSET_DIR : "", message);
    if (assets.empty()) return Fail(message);
    std::string dataDir = cmd.dataDir.empty() ? TakeSdlPath(SDL_GetPrefPath("bubbles", "bubbles")) : cmd.dataDir;
    if (!PrepareDataDir(dataDir, message)) return Fail(message);
    if (dataDir.back() != '/') dataDir += '/';
    // Held until the process ends. A replay plays on a scratch save and leaves
    // the player's alone.
    data::DataDirLock saveLock;
    if (cmd.replay.empty() && !saveLock.Acquire(dataDir, message)) return Fail("bubbles: " + message);
    // A replay is not the player's game: it plays on a scratch save (with the
    // level data the player's game reads), so nothing it does reaches the
    // player's progress, lives or coins.
    std::string scratchDir;
    if (!cmd.replay.empty()) {
        std::error_code tmpError;
        std::string pattern = (std::filesystem::temp_directory_path(tmpError) / "bubbles-replay-XXXXXX").string();
        if (tmpError || !mkdtemp(pattern.data())) return Fail("bubbles: cannot make a scratch directory for the replay");
        scratchDir = pattern + "/";
        std::error_code ec;
        const std::string config = dataDir + "kqgame3config.db";
        if (std::filesystem::is_regular_file(config, ec))
            std::filesystem::copy_file(config, scratchDir + "kqgame3config.db", ec);
        dataDir = scratchDir;
    }
    struct ScratchRemover {
        std::string dir;
        ~ScratchRemover() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } scratchRemover{scratchDir};

    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({assets});
    files->setWritablePath(dataDir);
    // A key file that cannot be the save's key stops the game before the save is opened.
    if (!data::UserDbKey::Problem().empty()) return Fail("bubbles: " + data::UserDbKey::Problem());

    // Moving a save in or out happens before anything loads the profile.
    if (!cmd.exportSave.empty() || !cmd.importSave.empty()) {
        // The transfer logs its own one-line verdict.
        return cmd.exportSave.empty() ? data::ImportSave(cmd.importSave).code : data::ExportSave(cmd.exportSave).code;
    }

    // A headless run without a seed is still reproducible; a player's game is not.
    srand48(cmd.hasSeed ? cmd.seed : cmd.headless ? 0 : long(std::time(nullptr)));
    if (cmd.hasSeed) Util::SetRunSeed(cmd.seed);
    // A headless run keeps its own clock: it starts at a fixed moment (or the
    // one --clock names) and moves on by exactly one frame's time per frame, so
    // the choices drawn from the clock (the card flip, the board's colours, the
    // bumpers) and the times written to the save follow the frames, not the
    // machine's speed or the hour: two runs with one seed and one script match
    // frame for frame.
    int64_t headlessClockStart = 0;
    if (cmd.headless) {
        headlessClockStart = cmd.hasClock ? int64_t(cmd.clockSeconds) * 1000 : kHeadlessStartMillis;
        GameClock::SetForTest(headlessClockStart);
    }
    DataModel::SetLanguage(
        ChooseLanguage(cmd.lang, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    PlatformUtil::SetHost(CreateDesktopPlatformHost(cmd.mute));
    if (cmd.colourBlind) {
        bool on = Preferences::sharedPreferences()->ToggleColourBlind();
        std::printf("colour-blind symbols %s\n", on ? "on" : "off");
    }

    std::unique_ptr<eng::Backend> view;
    if (cmd.headless) {
        std::string error;
        view = eng::HeadlessBackend::create(kWindowWidth, kWindowHeight, cmd.script, error);
        if (!view) return Fail("bubbles: " + error);
        // A headless replay that leaves no screenshot is watched by nobody:
        // its frames run without being drawn (the game goes the same way).
        if (!cmd.replay.empty() && cmd.screenshot.empty())
            static_cast<eng::HeadlessBackend*>(view.get())->setDrawing(false);
        eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
    } else {
        std::string error;
        eng::SdlWindowBackend::setRendererChoice(cmd.renderer);
        const Preferences::WindowPlacement placement = Preferences::sharedPreferences()->getWindow();
        const bool remembered = placement.width > 0 && placement.height > 0;
        auto window = eng::SdlWindowBackend::create(
            "Kitty Bubbles", kWindowWidth, kWindowHeight, error,
            remembered ? placement.width : eng::SdlWindowBackend::kFitDesktop,
            remembered ? placement.height : eng::SdlWindowBackend::kFitDesktop, placement.fullscreen);
        if (!window) return Fail("bubbles: cannot open the game window: " + error);
        eng::SdlWindowBackend* w = window.get();
        // Kept as the player leaves it, so the next start opens the same way.
        window->setWindowStateHandler([w] {
            Preferences::WindowPlacement now;
            w->getWindowedSize(now.width, now.height);
            now.fullscreen = w->isFullscreen();
            Preferences::sharedPreferences()->setWindow(now);
        });
        eng::Log("renderer: %s (%s)", window->getRendererName().c_str(), window->getRendererReason().c_str());
        view = std::move(window);
        eng::AudioEngine::setBackend(eng::CreateMixerAudio());
    }

    // The profile is made, or read, before any screen shows one: a first start
    // on a full disk ends here with the reason, not on a map of 0 lives.
    if (!BaseDao::instance()->QueryUserInfo() || BaseDao::instance()->CreationFailed()) {
        const std::string line =
            "bubbles: cannot make or read the profile in '" + dataDir + "': " + BaseDao::instance()->ProfileError();
        if (!cmd.headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kitty Bubbles", line.c_str(), nullptr);
        return Fail(line);
    }
    // A level opened from the command line needs no start button in front of it.
    StartLayerDialog::SetSkipStartScreen(cmd.level > 0 || !cmd.replay.empty());
    AppDelegate app([&view](eng::Director* director) { director->setBackend(std::move(view)); });
    eng::Director* director = eng::Director::getInstance();
    director->setLifecycleHandlers([&app] { app.applicationDidEnterBackground(); },
                                   [&app] { app.applicationWillEnterForeground(); });
    app.applicationDidFinishLaunching();
    ReplaySession* session = ReplaySession::shared();
    // A recorded or replayed game steps 1/60 s a frame in a window too.
    director->setFixedStep(!cmd.record.empty() || !cmd.replay.empty());
    if (!cmd.record.empty()) session->RecordTo(cmd.record);
    unsigned long quitAtFrame = 0;  // headless, after a replay: the frame to stop at
    if (!cmd.replay.empty()) {
        const bool headless = cmd.headless, stopAfter = cmd.frames == 0;
        session->setReplayDoneHandler([headless, stopAfter, director, &quitAtFrame](int, const std::string& line,
                                                                                     const std::string& error) {
            if (!line.empty()) std::printf("%s\n", line.c_str());
            if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
            std::fflush(stdout);
            if (headless && stopAfter) quitAtFrame = director->getTotalFrames() + kFramesAfterReplay;
        });
        std::string error;
        if (!session->StartReplay(replayed, cmd.replay, error)) {
            Fail(error);
            ReplaySession::Reset();
            eng::Director::resetInstance();
            eng::AudioEngine::reset();
            return 1;
        }
    }
    if (cmd.level > 0) {
        std::string error;
        if (!OpenLevelDirectly(cmd.level, error)) {
            Fail("bubbles: " + error);
            eng::Director::resetInstance();
            eng::AudioEngine::reset();
            return 1;
        }
    }
    const bool headless = cmd.headless;
    const double interval = director->getAnimationInterval();
    director->setFrameStartHandler([headless, headlessClockStart, interval, session, director,
                                    &quitAtFrame](unsigned long frame) {
        if (headless)
            GameClock::SetForTest(headlessClockStart + int64_t(std::llround(double(frame) * interval * 1000.0)));
        if (quitAtFrame && director->getTotalFrames() >= quitAtFrame) director->end();
        session->OnFrameStart();
    });
    director->mainLoop(cmd.frames);
    session->OnShutdown();

    int rc = 0;
    if (!cmd.replay.empty() && session->getReplayStatus() != 0) rc = 1;
    if (!cmd.record.empty() && session->RecordingFailed()) rc = 1;
    if (!StartLayerDialog::GetStartupError().empty()) {
        // The log already carries the reason on stderr; a player who started
        // the game from a menu sees it in a message box too.
        if (!cmd.headless) {
            std::string text = DataModel::sharedDataModel()->GetString("start_cannot_start");
            text += (text.empty() ? "" : "\n\n") + StartLayerDialog::GetStartupError();
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kitty Bubbles", text.c_str(), nullptr);
        }
        rc = 1;
    } else if (!cmd.screenshot.empty() && !director->saveScreenshot(cmd.screenshot))
        rc = Fail("bubbles: cannot write the screenshot '" + cmd.screenshot + "'");
    UmengUtil::GetInstance()->Flush();
    ReplaySession::Reset();
    eng::Director::resetInstance();
    eng::AudioEngine::reset();
    // SDL's own state (its error text among it) goes with it.
    SDL_Quit();
    return rc;
}
