/*
 * Gives tests scratch files, a fresh headless engine and scripted input. The fixture installs a
 * backend in the director and runs an empty scene; its input helpers queue events stamped with
 * frame numbers, then step the main loop just far enough to deliver them. ResetEngine runs before
 * and after a test, so engine state does not pass from one to the next. Apart from the fixture
 * stand helpers for reading pixels, pinning to cores and building a linked copy of the assets.
 */
#include "tests/support/TestSupport.h"

#include <SDL.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "ui/CCBaseDialog.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"

namespace testsupport {

// ---- files ------------------------------------------------------------------

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's in place, so the string has to be its own
    // modifiable buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bubbles-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
}

TempDir::~TempDir() {
    // The error code form keeps a failed removal from throwing out of a destructor. Symbolic links
    // are removed as links, so the assets behind a LinkedAssets folder stay.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Replaces an existing file and does not create missing folders. Opening a symbolic link writes to
// the file it points to.
bool WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    return bool(out);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A separator is added only after a letter or digit, so "quiet exit" gives "quiet_exit" and "--a,
// b!" gives "a_b". Bytes from 0x80 up count as separators whatever the locale. Words without a
// letter or digit all become "unnamed", and GoogleTest wants names unique within a suite.
std::string CaseName(const std::string& words) {
    std::string out;
    for (unsigned char c : words) {
        if (std::isalnum(c) && c < 0x80)
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "unnamed" : out;
}

std::string AssetDir() {
#ifdef BUBBLES_ASSET_DIR
    std::string dir = BUBBLES_ASSET_DIR;
#else
    std::string dir = "assets";
#endif
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// ---- headless engine ----------------------------------------------------------

void ResetEngine() {
    // The director first: it lets go of the scene (and, owning a backend,
    // of the caches whose textures belong to its renderer).
    eng::Director::resetInstance();
    eng::AnimationCache::resetInstance();
    eng::SpriteFrameCache::resetInstance();
    eng::TextureCache::resetInstance();
    eng::NotificationCenter::resetInstance();
    eng::FileUtils::resetInstance();
    eng::BMFontConfiguration::purgeCache();
    eng::LabelTTF::purgeFontCache();
    // A fixed seed makes particle effects repeat from run to run.
    eng::ParticleSystem::setRandomSeed(0);
    eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
}

std::vector<uint8_t> WindowPixels() {
    std::vector<uint8_t> out;
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    SDL_Surface* s = renderer ? renderer->readPixels() : nullptr;
    if (!s) return out;
    // Copies row by row because a surface's pitch may be wider than its pixels; the padding would
    // otherwise get into comparisons. A 640 x 960 window gives 2,457,600 bytes.
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
    return out;
}

void ForEachPinning(int most, const std::function<void(int n)>& run) {
#if defined(__linux__)
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    std::vector<int> allowed;
    // Core numbers may have gaps. If cores 2, 5 and 7 are allowed and most is 2, the list is 2 and
    // 5, and the runs use core 2, then cores 2 and 5.
    for (int c = 0; c < CPU_SETSIZE && int(allowed.size()) < most; ++c)
        if (CPU_ISSET(c, &saved)) allowed.push_back(c);
    for (int n = 1; n <= int(allowed.size()); ++n) {
        SCOPED_TRACE("pinned to " + std::to_string(n) + " cores");
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int i = 0; i < n; ++i) CPU_SET(allowed[i], &pinned);
        // Process id 0 means the calling thread. Threads and programs it starts later inherit the
        // set; threads already running keep theirs.
        ASSERT_EQ(sched_setaffinity(0, sizeof(pinned), &pinned), 0);
        run(n);
        ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    }
#else
    (void)most;
    (void)run;
    GTEST_SKIP() << "no affinity masks here";
#endif
}

void HeadlessFixture::SetUp() {
    ResetEngine();
    std::string error;
    auto backend = eng::HeadlessBackend::create(windowWidth_, windowHeight_, "", error);
    ASSERT_TRUE(backend) << error;
    // Kept as a plain pointer for queueing events, and taken before the move below hands ownership
    // to the director.
    backend_ = backend.get();
    eng::Director* d = eng::Director::getInstance();
    d->setBackend(std::move(backend));
    scene_ = eng::Scene::create();
    d->runWithScene(scene_);
}

void HeadlessFixture::TearDown() {
    // Both pointers are borrowed, so they are cleared before the reset destroys what they point
    // to.
    backend_ = nullptr;
    scene_ = nullptr;
    ResetEngine();
}

eng::Director* HeadlessFixture::director() const { return eng::Director::getInstance(); }

void HeadlessFixture::StepFrames(unsigned long n) { director()->mainLoop(n); }

// With 10 frames run so far, the press is stamped 10 and the release 11, and two steps deliver
// both. Separate frames let the game see the finger down before it lifts.
void HeadlessFixture::Tap(float x, float y) {
    const unsigned long f = director()->getTotalFrames();
    backend_->queueEvent({f, eng::InputEvent::Kind::Down, eng::Vec2(x, y), 0});
    backend_->queueEvent({f + 1, eng::InputEvent::Kind::Up, eng::Vec2(x, y), 0});
    StepFrames(2);
}

// Each wait has a frame limit, so a missing notice fails the test instead of hanging it. The
// notice counts as up only once it has a parent, and as closed when it has none.
void HeadlessFixture::RunThroughPreLevelNotice() {
    CCBaseDialog* notice = nullptr;
    for (int i = 0; i < 150 && !(notice && notice->getParent()); ++i) {
        StepFrames(1);
        notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kGamePreNotice);
    }
    if (!notice || !notice->getParent()) {
        // ADD_FAILURE does not leave the function, and the code below needs a notice, hence the
        // return.
        ADD_FAILURE() << "no pre-level notice came up over the game screen";
        return;
    }
    StepFrames(30);  // let it slide in
    Tap(320, 480);
    for (int i = 0; i < 200 && notice->getParent(); ++i) StepFrames(1);
    if (notice->getParent()) ADD_FAILURE() << "the pre-level notice never closed";
    StepFrames(1);
}

void HeadlessFixture::DismissLessons() {
    // The first lesson comes up on the step after the level starts.
    StepFrames(2);
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    // Each round takes three frames, and at most four lesson screens are tapped away.
    for (int i = 0; i < 4 && teach->getIsTeaching(); ++i) {
        Tap(200, 930);
        StepFrames(1);
    }
    if (teach->getIsTeaching()) ADD_FAILURE() << "a lesson screen would not go away";
}

void HeadlessFixture::Drag(float x0, float y0, float x1, float y1, unsigned long frames) {
    // Zero moves would divide by zero below, so at least one is made.
    if (frames == 0) frames = 1;
    const unsigned long f = director()->getTotalFrames();
    const eng::Vec2 from(x0, y0), to(x1, y1);
    backend_->queueEvent({f, eng::InputEvent::Kind::Down, from, 0});
    // A drag from x 100 to 200 in 4 frames moves to 125, 150, 175 and 200. The release shares the
    // last move's frame and is queued after it, so the finger is already at the end point.
    for (unsigned long i = 1; i <= frames; ++i)
        backend_->queueEvent({f + i, eng::InputEvent::Kind::Move, from + (to - from) * (float(i) / float(frames)), 0});
    backend_->queueEvent({f + frames, eng::InputEvent::Kind::Up, to, 0});
    StepFrames(frames + 1);
}

void HeadlessFixture::PressBack() {
    backend_->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Back, eng::Vec2(), 0});
    StepFrames(1);
}

namespace {
// Mirrors one folder and calls itself for subfolders that hold a left-out name; rel is the path so
// far, relative to the assets.
void LinkAssets(const std::filesystem::path& from, const std::string& to, const std::string& rel,
                const std::vector<std::string>& leftOut) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = rel + e.path().filename().string();
        bool touched = false;
        // Matches the entry itself or a folder above a left-out file. The added slash keeps "map"
        // from matching "map2/a.png". For "map/world_map3.png", map becomes a real folder, its
        // other entries are linked, and that file is skipped.
        for (const std::string& l : leftOut) touched |= l == name || l.rfind(name + "/", 0) == 0;
        if (!touched) {
            if (e.is_directory()) fs::create_directory_symlink(e.path(), to + name);
            else fs::create_symlink(e.path(), to + name);
        } else if (e.is_directory()) {
            fs::create_directory(to + name);
            LinkAssets(e.path(), to, name + "/", leftOut);
        }
    }
}
}  // namespace

// A replaced name has to be in leftOut as well: the file is then new in a real folder, where
// writing through a link would change the asset itself.
LinkedAssets::LinkedAssets(const std::vector<std::string>& leftOut, const std::map<std::string, std::string>& replaced) {
    LinkAssets(std::filesystem::path(AssetDir()), dir_.path(), "", leftOut);
    for (const auto& [name, bytes] : replaced) WriteFile(dir_.file(name), bytes);
}

}  // namespace testsupport
