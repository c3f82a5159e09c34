// The monkey: a seeded random player of the whole game.
//
// It launches the game on a prepared save (a new profile; one deep in the
// game with lives, coins, diamonds and props; one with no lives and no
// diamonds; one at a gate; one past level 100) and, frame by frame, does what
// a careless player does: taps anywhere and on the buttons of whatever is up
// (found in the node tree: the buttons the key focus ring may visit), shots
// (drag and release over the board, half of them aimed well), the props bar,
// the cat, the "?" and pause buttons, the back key and the other keys, and
// trips to the background. It acts far more often at the dangerous moments:
// just after a shot, while a result is up, just after a button (say "next"),
// in a level's first second and a half, while the board layer scrolls (the
// telescope's look) and while the map moves on its own (the marker, a gate).
//
// After every frame these must hold:
//  1. At most one game screen is in the scene.
//  2. While a level is being played (from its notice's leaving to its end)
//     no start dialog and no pre-level notice is over it.
//     The notice comes once per level, and never under another dialog.
//  3. No shot is fired before the level's pre-level notice has come and gone.
//  4. While a level is being played, every bubble on the board, in the cannon
//     and at the cat is drawn: visible and in the scene.
//  5. The cannon holds at most one bubble and the cat at most one.
//  6. When a turn is open and nothing moves, the loaded bubble sits at the
//     cannon and the waiting one at the cat.
//  7. At most one result per level played, and only for a level that started.
//  8. No shot is fired while a dialog covers the game screen.
//  9. Lives, coins and diamonds in memory equal the save (read with the
//     game's own DAO), and so do the props' counts.
// 10. Lives, coins and diamonds never rise unless a reward or a purchase is
//     on screen (or was, a moment ago); they fall only with the start dialog or
//     the buy dialog on screen, and lives by one at a time (the life a start
//     spends).
// 11. The level reached never goes down, in memory or in the save.
// 12. A key press opens at most one dialog, and one that leaves a level opens
//     none but the start dialog of the level to play (next, replay): one
//     press does one thing.
// 13. No dialog stays attached to a screen or dialog that has closed (it
//     would come back with it).
// 14. No crash, no sanitizer report, and no hang: every frame and every game
//     within its time budget.
// A broken invariant ends the game; the report names the seed, the game, the
// frame, the invariant and the last ~20 actions. The same seed replays it.
#include "tests/monkey/Monkey.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include "app/AppDelegate.h"
#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/Menu.h"
#include "engine/SpriteFrame.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "tests/play/LevelBot.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/DialogFactory.h"
#include "ui/FlopRewardDialog.h"
#include "ui/GameResultDialog.h"
#include "ui/LevelLayer.h"
#include "ui/LoginRewardDialog.h"
#include "ui/StartGameDialog.h"

namespace monkey {
namespace {

constexpr float kCannonX = 320, kCannonY = 200, kCatX = 190, kCatY = 200;
constexpr size_t kRecentActions = 20;
// A reward or purchase shown this many frames ago still explains a rise.
constexpr unsigned long kRewardGrace = 240;
constexpr double kFrameSeconds = 10, kGameSeconds = 600;

bool InScene(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent())
        if (dynamic_cast<const eng::Scene*>(n)) return n == eng::Director::getInstance()->getRunningScene();
    return false;
}

bool Drawn(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (dynamic_cast<const eng::Scene*>(n)) return n == eng::Director::getInstance()->getRunningScene();
    }
    return false;
}

// Why a node is not drawn: the first hidden node on its way up, or the missing link.
std::string WhyNotDrawn(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return n == node ? "it is hidden" : "a node above it is hidden";
        if (dynamic_cast<const eng::Scene*>(n)) return "it is in another scene";
        if (!n->getParent()) return n == node ? "it has no parent" : "a node above it is not in the scene";
    }
    return "?";
}

eng::Vec2 WorldPoint(const eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

eng::Rect WorldBox(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

std::string ClassName(const void* object, const std::type_info& type) {
    if (!object) return "?";
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

std::string Point(const eng::Vec2& p) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)", p.x, p.y);
    return text;
}

void Collect(eng::Node* node, std::vector<const CCBaseDialog*>& dialogs, int& screens) {
    if (dynamic_cast<GameLayerDialog*>(node)) ++screens;
    else if (auto* dialog = dynamic_cast<CCBaseDialog*>(node)) dialogs.push_back(dialog);
    for (eng::Node* child : node->getChildren()) Collect(child, dialogs, screens);
}

template <class T>
bool AnyShown(const std::set<const CCBaseDialog*>& shown) {
    for (const CCBaseDialog* d : shown)
        if (dynamic_cast<const T*>(d)) return true;
    return false;
}

uint64_t Mix(uint64_t h, const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return (h ^ 0xff) * 1099511628211ULL;
}

// The game being played, for a crash report.
const GameReport* g_running = nullptr;
const std::deque<std::string>* g_recent = nullptr;
const unsigned long* g_frame = nullptr;

extern "C" void OnFatalSignal(int sig) {
    if (g_running) {
        std::fprintf(stderr, "monkey: seed %ld game %d (%s) crashed with signal %d at frame %lu; last actions:\n",
                     g_running->seed, g_running->game, SaveName(g_running->save), sig, g_frame ? *g_frame : 0UL);
        if (g_recent)
            for (const std::string& a : *g_recent) std::fprintf(stderr, "  %s\n", a.c_str());
        std::fflush(stderr);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

const char* SaveName(SaveKind kind) {
    switch (kind) {
        case SaveKind::NewProfile: return "new profile";
        case SaveKind::DeepInTheGame: return "deep in the game";
        case SaveKind::NoLivesNoDiamonds: return "no lives, no diamonds";
        case SaveKind::AtAGate: return "at a gate";
        case SaveKind::PastLevelHundred: return "past level 100";
    }
    return "?";
}

std::string GameReport::Describe() const {
    std::ostringstream out;
    out << "monkey: seed " << seed << " (game " << game << ", save: " << SaveName(save) << ") broke at frame "
        << frame << ": " << invariant << "\n  replay: MONKEY_SEED=" << seed << " build/tests/monkey/test_monkey\n"
        << "  last actions:\n";
    for (const std::string& a : lastActions) out << "    " << a << "\n";
    return out.str();
}

void MonkeyFixture::TearDown() {
    eng::KeyRouter::clearFocus();
    PlayFixture::TearDown();
}

// ---- the game --------------------------------------------------------------------

void MonkeyFixture::PrepareSave(SaveKind kind, bool variant) {
    BaseDao* dao = BaseDao::instance();
    auto reach = [dao](int level, int stars, int lockLevel, int starsShort) {
        for (int l = level - 1; l >= 1; --l) {
            UserLevelInfo info;
            info.ID = l;
            info.Star = stars;
            const int off = std::min(starsShort, info.Star - 1);
            info.Star -= off;
            starsShort -= off;
            info.Score = 1000 * info.Star;
            info.PassCount = 1;
            dao->InsertLevelInfo(info);
        }
        dao->UpdateUserLevelInfo(level);
        dao->UpdateUserLocklevel(lockLevel);
    };
    switch (kind) {
        case SaveKind::NewProfile:
            dao->QueryUserInfo();
            break;
        case SaveKind::DeepInTheGame:
            reach(variant ? 15 : 47, variant ? 3 : 2, variant ? 0 : 41, 0);
            dao->UpdateUserHealthInfo(variant ? 9 : 4);
            dao->AddCoin(3000);
            dao->AddDiamond(250);
            for (int pid = 4; pid <= 13; ++pid) dao->AddProperty(2 + pid % 3, pid);
            break;
        case SaveKind::NoLivesNoDiamonds:
            reach(variant ? 9 : 12, 2, 0, 0);
            dao->UpdateUserHealthInfo(0);
            break;
        case SaveKind::AtAGate:
            // 60 stars open the first gate; one short asks for diamonds instead.
            reach(21, 3, 0, variant ? 1 : 0);
            if (variant) dao->AddDiamond(40);
            break;
        case SaveKind::PastLevelHundred:
            reach(variant ? 101 : 108, 2, 81, 0);
            dao->AddDiamond(60);
            for (int pid = 4; pid <= 13; ++pid) dao->AddProperty(1, pid);
            break;
    }
}

void MonkeyFixture::Step() {
    // 1/60 s of game clock with every frame, the remainder carried.
    const long long next = (long long)(frame_ + 1) * 1000 / 60, now = (long long)frame_ * 1000 / 60;
    GameClock::AdvanceForTest(next - now);
    StepFrames(1);
    ++frame_;
}

void MonkeyFixture::Relaunch(long long clockMillis) {
    RelaunchKeepingSave(clockMillis);
    log_.clear();
    // The game's own draws from the monkey's seed stream, so a relaunch goes on deterministically.
    srand48(long(rng_() & 0x7fffffff));
    backend()->setDrawing(draw_);
    director()->setLifecycleHandlers([] { AppDelegate().applicationDidEnterBackground(); },
                                     [] { AppDelegate().applicationWillEnterForeground(); });
    screenUp_ = sessionStarted_ = noticeSeen_ = noticeGone_ = noticeWasUp_ = resultUp_ = lastCovered_ = false;
    resultsShown_ = noticesShown_ = lastShotsFired_ = 0;
    haveWallet_ = false;
    fingerFreeAt_ = nextActAt_ = frame_;
    foregroundAt_ = -1;
}

GameReport MonkeyFixture::PlayGame(long seed, int gameNumber, unsigned long frames) {
    GameReport report;
    report.seed = seed;
    report.game = gameNumber;
    report.save = SaveKind(((seed % kSaveCount) + kSaveCount) % kSaveCount);
    const bool variant = ((seed / kSaveCount) % 2) != 0;

    // A new data directory with the prepared save, then the game launched on it.
    PlayFixture::Relaunch();
    PrepareSave(report.save, variant);
    rng_.seed(uint64_t(seed) * 0x9E3779B97F4A7C15ULL + 1);

    recent_.clear();
    broken_.clear();
    ignoredSeen_.clear();
    trace_ = 1469598103934665603ULL;
    frame_ = fingerFreeAt_ = nextActAt_ = 0;
    foregroundAt_ = -1;
    lastShotFrame_ = lastButtonFrame_ = screenShownFrame_ = 0;
    backgroundCount_ = shotsTotal_ = levelsStarted_ = resultsTotal_ = 0;
    screenUp_ = sessionStarted_ = noticeSeen_ = noticeGone_ = noticeWasUp_ = resultUp_ = false;
    resultsShown_ = lastShotsFired_ = 0;
    haveWallet_ = rewardEverShown_ = false;
    rewardShownFrame_ = shopShownFrame_ = 0;
    shopEverShown_ = false;
    frontier_ = 0;

    Relaunch(kClockMillis);
    g_running = &report;
    g_recent = &recent_;
    g_frame = &frame_;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    struct sigaction oldSegv {}, oldAbrt {}, oldFpe {};
    sigaction(SIGSEGV, &action, &oldSegv);
    sigaction(SIGABRT, &action, &oldAbrt);
    sigaction(SIGFPE, &action, &oldFpe);

    const auto started = std::chrono::steady_clock::now();
    while (frame_ < frames && broken_.empty()) {
        MaybeAct();
        if (!broken_.empty()) break;
        const auto before = std::chrono::steady_clock::now();
        Step();
        const auto after = std::chrono::steady_clock::now();
        if (director()->isQuitRequested()) {
            // The player starts the game again on the same save.
            Note("the game quit; launched again on its save");
            Relaunch(kClockMillis + (long long)frame_ * 1000 / 60);
            continue;
        }
        if (std::chrono::duration<double>(after - before).count() > kFrameSeconds)
            broken_ = "a frame took longer than " + std::to_string(int(kFrameSeconds)) + " s (hang)";
        else if (std::chrono::duration<double>(after - started).count() > kGameSeconds)
            broken_ = "the game ran past its time budget of " + std::to_string(int(kGameSeconds)) + " s (hang)";
        else
            broken_ = Check();
        if (!broken_.empty()) {
            // A known break, set aside while it is being fixed: noted once, and play goes on.
            bool known = false;
            for (const std::string& part : ignored_) known |= broken_.find(part) != std::string::npos;
            if (known) {
                if (ignoredSeen_.insert(broken_).second) Note("(set aside: " + broken_ + ")");
                broken_.clear();
                continue;
            }
        }
        if (!broken_.empty() && verbose_) std::printf("%s\n", StateLine().c_str());
    }
    // Leave no key held and nothing in the background for the next game.
    eng::KeyRouter::keyUp(eng::Key::Left);
    eng::KeyRouter::keyUp(eng::Key::Right);
    if (foregroundAt_ >= 0) director()->notifyEnterForeground();

    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGABRT, &oldAbrt, nullptr);
    sigaction(SIGFPE, &oldFpe, nullptr);
    g_running = nullptr;
    g_recent = nullptr;
    g_frame = nullptr;

    report.broke = !broken_.empty();
    report.frame = frame_;
    report.invariant = broken_;
    report.lastActions.assign(recent_.begin(), recent_.end());
    report.levelsStarted = levelsStarted_;
    report.shots = shotsTotal_;
    report.results = resultsTotal_;
    std::ostringstream end;
    end << frame_ << "|" << Board()->getAllScore();
    if (DBUserInfoPtr u = BaseData::sharedBaseData()->getUserInfo())
        end << "|" << u->Level << "|" << u->Health << "|" << u->Coin << "|" << u->Diamond;
    report.traceHash = Mix(trace_, end.str());
    return report;
}

// ---- the player ------------------------------------------------------------------

void MonkeyFixture::Note(const std::string& what) {
    std::string line = "frame " + std::to_string(frame_) + ": " + what;
    trace_ = Mix(trace_, line);
    if (verbose_) std::printf("%s\n", line.c_str());
    recent_.push_back(std::move(line));
    while (recent_.size() > kRecentActions) recent_.pop_front();
}

bool MonkeyFixture::LevelOnTop() const {
    GameLayerDialog* screen = Screen();
    return screen && Drawn(screen) && screen->getGameLayer() && !screen->getGameLayer()->IsHaveDialog();
}

bool MonkeyFixture::Dangerous() const {
    if (frame_ - lastShotFrame_ < 40 && lastShotFrame_ > 0) return true;
    if (frame_ - lastButtonFrame_ < 45 && lastButtonFrame_ > 0) return true;
    if (screenUp_ && frame_ - screenShownFrame_ < 90) return true;
    if (resultUp_) return true;
    if (GameLayerDialog* screen = Screen())
        if (screen->getGamePageLayer() && screen->getGamePageLayer()->getNumberOfRunningActions() > 0) return true;
    if (map() && (map()->isBusy() || map()->getOpeningGate() != 0)) return true;
    return false;
}

void MonkeyFixture::MaybeAct() {
    if (foregroundAt_ >= 0) {
        // Nothing can be touched in the background: only coming back.
        if (long(frame_) >= foregroundAt_) {
            backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Foreground, eng::Vec2(), 0});
            Note("back to the foreground");
            foregroundAt_ = -1;
        }
        return;
    }
    if (frame_ < nextActAt_) return;
    if (Uniform() >= (Dangerous() ? 0.22 : 0.04)) return;
    Act();
}

void MonkeyFixture::TapAt(float x, float y, const std::string& what) {
    const unsigned long f = director()->getTotalFrames();
    const unsigned long hold = 1 + Below(5);
    backend()->queueEvent({f, eng::InputEvent::Kind::Down, eng::Vec2(x, y), 0});
    backend()->queueEvent({f + hold, eng::InputEvent::Kind::Up, eng::Vec2(x, y), 0});
    fingerFreeAt_ = frame_ + hold + 1;
    Note("tap " + what + " at " + Point(eng::Vec2(x, y)) + " held " + std::to_string(hold));
}

void MonkeyFixture::DragFromTo(const eng::Vec2& from, const eng::Vec2& to, unsigned long frames,
                               const std::string& what) {
    if (frames == 0) frames = 1;
    const unsigned long f = director()->getTotalFrames();
    backend()->queueEvent({f, eng::InputEvent::Kind::Down, from, 0});
    for (unsigned long i = 1; i <= frames; ++i)
        backend()->queueEvent({f + i, eng::InputEvent::Kind::Move, from + (to - from) * (float(i) / float(frames)), 0});
    backend()->queueEvent({f + frames, eng::InputEvent::Kind::Up, to, 0});
    fingerFreeAt_ = frame_ + frames + 1;
    Note(what + " " + Point(from) + " -> " + Point(to) + " over " + std::to_string(frames));
}

void MonkeyFixture::PressKey(int which) {
    static const eng::Key keys[] = {eng::Key::Left, eng::Key::Right, eng::Key::Up,   eng::Key::Down,
                                    eng::Key::Confirm, eng::Key::Fire, eng::Key::Swap, eng::Key::Pause};
    static const char* names[] = {"Left", "Right", "Up", "Down", "Confirm", "Fire", "Swap", "Pause"};
    const eng::Key key = keys[which];
    std::string focus;
    if (eng::MenuItem* f = eng::KeyRouter::getFocusedItem())
        focus = " (focus on button " + std::to_string(f->getTag()) + " at " + Point(WorldPoint(f)) + ")";
    Note(std::string("key ") + names[which] + focus);
    const Dialogs before = SnapshotDialogs();
    const bool screenBefore = Screen() && InScene(Screen());
    eng::KeyRouter::keyDown(key, Below(4) == 0 ? unsigned(eng::kKeyFine) : 0u);
    eng::KeyRouter::keyUp(key);
    if (broken_.empty()) broken_ = CheckKeyPress(before, screenBefore, names[which]);
}

void MonkeyFixture::PressBack() {
    Note("back key");
    const Dialogs before = SnapshotDialogs();
    const bool screenBefore = Screen() && InScene(Screen());
    director()->getKeypadDispatcher()->dispatchBackClicked();
    if (broken_.empty()) broken_ = CheckKeyPress(before, screenBefore, "back");
}

void MonkeyFixture::Shot() {
    play::Aim aim;
    if (Uniform() < 0.6 && Board()->getCurrentReadyBubble() && play::ChooseAim(aim, NodesToAvoid())) {
        DragFromTo(aim.from, aim.to, 4 + Below(8), "aimed shot");
        return;
    }
    const eng::Vec2 from(40 + float(Below(560)), 230 + float(Below(650)));
    const eng::Vec2 to(std::clamp(from.x + float(Below(200)) - 100, 5.f, 635.f),
                       std::clamp(from.y + float(Below(200)) - 100, 5.f, 955.f));
    DragFromTo(from, to, 1 + Below(12), "shot");
}

bool MonkeyFixture::TapKnownButton() {
    std::vector<eng::MenuItem*> buttons;
    for (eng::MenuItem* item : eng::KeyRouter::focusCandidates()) {
        const eng::Rect box = WorldBox(item);
        const float cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
        if (cx > 2 && cx < 638 && cy > 2 && cy < 958) buttons.push_back(item);
    }
    if (buttons.empty()) return false;
    eng::MenuItem* item = buttons[size_t(Below(int(buttons.size())))];
    const eng::Rect box = WorldBox(item);
    const float x = box.origin.x + box.size.width * float(0.2 + 0.6 * Uniform());
    const float y = box.origin.y + box.size.height * float(0.2 + 0.6 * Uniform());
    std::string owner = "map";
    for (eng::Node* n = item; n; n = n->getParent())
        if (auto* d = dynamic_cast<CCBaseDialog*>(n)) {
            owner = ClassName(d, typeid(*d));
            break;
        }
    TapAt(x, y, "button " + std::to_string(item->getTag()) + " of " + owner);
    lastButtonFrame_ = frame_;
    return true;
}

void MonkeyFixture::Act() {
    const bool fingerFree = frame_ >= fingerFreeAt_;
    const bool level = LevelOnTop();
    // Weights of: shot, cat, prop cell, bar swipe, "?", pause, known button,
    // tap anywhere, back, another key, background, a long wait.
    const int levelWeights[] = {30, 6, 10, 2, 3, 3, 5, 6, 5, 6, 1, 4};
    const int otherWeights[] = {2, 0, 0, 0, 0, 0, 45, 10, 8, 5, 1, 4};
    const int* w = level ? levelWeights : otherWeights;
    int total = 0;
    for (int i = 0; i < 12; ++i) total += w[i];
    int pick = Below(total), choice = 0;
    while (pick >= w[choice]) pick -= w[choice++];
    const bool touch = choice <= 7;
    if (touch && !fingerFree) return;
    switch (choice) {
        case 0:
            if (level) {
                Shot();
                lastShotFrame_ = frame_;
            } else {
                DragFromTo(eng::Vec2(float(Below(640)), float(Below(960))), eng::Vec2(float(Below(640)), float(Below(960))),
                           2 + Below(20), "drag");
            }
            break;
        case 1:
            if (eng::MenuItemSprite* cat = GameView::sharedGameView()->getCatMneuItem()) {
                const eng::Rect box = WorldBox(cat);
                TapAt(box.origin.x + box.size.width * float(Uniform()), box.origin.y + box.size.height * float(Uniform()),
                      "the cat");
            }
            break;
        case 2: TapAt(40 + float(Below(560)), 5 + float(Below(60)), "the props bar"); break;
        case 3: {
            const float y = 10 + float(Below(50));
            DragFromTo(eng::Vec2(60 + float(Below(520)), y), eng::Vec2(60 + float(Below(520)), y), 3 + Below(10),
                       "swipe the props bar");
            break;
        }
        case 4: TapAt(float(Below(50)), 25 + float(Below(50)), "the \"?\" button"); break;
        case 5: TapAt(590 + float(Below(45)), 905 + float(Below(50)), "the pause button"); break;
        case 6:
            if (!TapKnownButton()) TapAt(float(Below(640)), float(Below(960)), "anywhere");
            break;
        case 7: TapAt(float(Below(640)), float(Below(960)), "anywhere"); break;
        case 8: PressBack(); break;
        case 9: PressKey(Below(8)); break;
        case 10: {
            backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Background, eng::Vec2(), 0});
            foregroundAt_ = long(frame_) + 2 + Below(120);
            ++backgroundCount_;
            Note("to the background");
            break;
        }
        case 11: {
            const unsigned long wait = 30 + Below(300);
            nextActAt_ = frame_ + wait;
            Note("wait " + std::to_string(wait) + " frames");
            break;
        }
    }
}

std::string MonkeyFixture::StateLine() const {
    std::ostringstream out;
    GameView* view = GameView::sharedGameView();
    BaseDataBoard* board = Board();
    out << "state: level " << BaseData::sharedBaseData()->getCurrentLevel();
    if (LevelDataPtr l = BaseData::sharedBaseData()->getLevelData()) out << ", shots left " << l->getShootBubbleCount();
    out << ", playing " << board->getIsPlayingGame() << ", decided " << view->IsLevelDecided() << ", could click "
        << GameControl::sharedGameControl()->getIsCouldClick() << ", swap allowed " << board->getIsExchangeBubble()
        << ", bonus shots " << view->getIsAutoShootBubble() << ", fired " << view->getShotsFired();
    auto bubble = [&out](const char* name, BaseBubble* b) {
        out << "; " << name << " ";
        if (!b) {
            out << "none";
            return;
        }
        out << ClassName(b, typeid(*b)) << " at " << Point(WorldPoint(b)) << (b->isVisible() ? "" : " hidden")
            << (b->getParent() ? "" : " unparented") << (b->getIsShoot() ? " shot" : "") << " row " << b->getRow()
            << " col " << b->getCol() << " actions " << b->getNumberOfRunningActions();
    };
    bubble("cannon", board->getCurrentReadyBubble());
    bubble("cat", board->getWaiteBubble());
    return out.str();
}

// ---- what must hold --------------------------------------------------------------

MonkeyFixture::Dialogs MonkeyFixture::SnapshotDialogs() const {
    Dialogs out;
    std::vector<const CCBaseDialog*> dialogs;
    if (eng::Scene* s = director()->getRunningScene()) Collect(s, dialogs, out.gameScreens);
    out.shown.insert(dialogs.begin(), dialogs.end());
    return out;
}

std::string MonkeyFixture::CheckKeyPress(const Dialogs& before, bool screenBefore, const std::string& key) {
    const Dialogs after = SnapshotDialogs();
    std::vector<std::string> opened;
    for (const CCBaseDialog* d : after.shown)
        if (!before.shown.count(d)) opened.push_back(ClassName(d, typeid(*d)));
    std::string names;
    for (const std::string& n : opened) names += (names.empty() ? "" : ", ") + n;
    if (opened.size() > 1) return "one " + key + " key press opened " + std::to_string(opened.size()) + " dialogs: " + names;
    const bool screenAfter = Screen() && InScene(Screen());
    // Next and replay leave the level for the start dialog of the level to
    // play: that is the one dialog a press that leaves may bring.
    if (screenBefore && !screenAfter && !opened.empty() && opened.front() != "StartGameDialog")
        return "one " + key + " key press left the level and opened " + names;
    return "";
}

std::string MonkeyFixture::CheckSave() {
    BaseData* data = BaseData::sharedBaseData();
    DBUserInfoPtr memory = data->getUserInfo();
    if (!memory) return "";
    DBUserInfoPtr saved = BaseDao::instance()->QueryUserInfo();
    if (!saved) return "the save's profile could not be read";
    char text[200];
    if (memory->Health != saved->Health || memory->Coin != saved->Coin || memory->Diamond != saved->Diamond) {
        std::snprintf(text, sizeof text, "memory and save differ: lives %d/%d, coins %.0f/%.0f, diamonds %.0f/%.0f",
                      memory->Health, saved->Health, memory->Coin, saved->Coin, memory->Diamond, saved->Diamond);
        return text;
    }
    if (memory->Level < frontier_ || saved->Level < frontier_) {
        std::snprintf(text, sizeof text, "the level reached went down from %d to %d (memory) / %d (save)", frontier_,
                      memory->Level, saved->Level);
        return text;
    }
    frontier_ = memory->Level;
    if (frame_ % 30 == 0)
        if (PropertyDictPtr mine = data->getGamePropertyDic())
            if (PropertyDictPtr stored = BaseDao::instance()->ListPropertys())
                for (const auto& [id, info] : *mine) {
                    auto it = stored->find(id);
                    if (it == stored->end() || !info || !it->second) continue;
                    if (info->PropertyCount != it->second->PropertyCount) {
                        std::snprintf(text, sizeof text, "prop %d: %d in memory, %d in the save", id,
                                      info->PropertyCount, it->second->PropertyCount);
                        return text;
                    }
                }
    return "";
}

std::string MonkeyFixture::Check() {
    const Dialogs now = SnapshotDialogs();
    if (now.gameScreens > 1) return std::to_string(now.gameScreens) + " game screens in the scene";

    DialogFactory* factory = DialogFactory::GetInstance();
    for (int k = 0; k < DialogFactory::kDialogKindCount; ++k) {
        const CCBaseDialog* d = factory->getDialog(DialogFactory::DialogKind(k));
        if (d && d->getParent() && !InScene(d)) {
            const eng::Node* on = d->getShowParent();
            for (const eng::Node* n = on; n; n = n->getParent())
                if (dynamic_cast<const CCBaseDialog*>(n)) {
                    on = n;
                    break;
                }
            const std::string owner = on ? ClassName(on, typeid(*on)) : "screen";
            return "the " + ClassName(d, typeid(*d)) + " stayed attached to the " + owner + " after it closed";
        }
    }
    GameView* view = GameView::sharedGameView();
    BaseDataBoard* board = Board();
    GameLayerDialog* screen = Screen();
    const bool up = screen && InScene(screen);
    if (up && !screenUp_) {
        Note("(the game screen is up)");
        screenShownFrame_ = frame_;
        sessionStarted_ = noticeSeen_ = noticeGone_ = noticeWasUp_ = false;
        resultsShown_ = noticesShown_ = 0;
        lastShotsFired_ = view->getShotsFired();
    }
    screenUp_ = up;

    // Rewards and purchases on screen explain a rise of the wallet.
    if (AnyShown<GameResultDialog>(now.shown) || AnyShown<BuyPropertyDialog>(now.shown) ||
        AnyShown<LoginRewardDialog>(now.shown) || AnyShown<FlopRewardDialog>(now.shown)) {
        rewardShownFrame_ = frame_;
        rewardEverShown_ = true;
    }
    // What a player spends on: the start dialog (a life, start items) and the buy dialog.
    if (AnyShown<StartGameDialog>(now.shown) || AnyShown<BuyPropertyDialog>(now.shown)) {
        shopShownFrame_ = frame_;
        shopEverShown_ = true;
    }

    if (up) {
        BaseLayer* gameLayer = screen->getGameLayer();
        const bool covered = gameLayer && gameLayer->IsHaveDialog();
        if (screen->getLevelStarted() && !sessionStarted_) {
            sessionStarted_ = true;
            ++levelsStarted_;
            Note("(the level starts)");
        }
        CCBaseDialog* notice = factory->getDialog(DialogFactory::kGamePreNotice);
        const bool noticeUp = notice && InScene(notice);
        if (noticeUp && !noticeWasUp_) {
            if (++noticesShown_ > 1) return "the pre-level notice came a second time";
            for (const CCBaseDialog* d : now.shown)
                if (d != notice && d->getShowParent() == gameLayer)
                    return "the pre-level notice came under the " + ClassName(d, typeid(*d));
        }
        noticeWasUp_ = noticeUp;
        if (noticeUp) noticeSeen_ = true;
        else if (noticeSeen_) noticeGone_ = true;

        const int fired = view->getShotsFired();
        if (fired < lastShotsFired_) {
            // A level started afresh on the same screen.
            sessionStarted_ = screen->getLevelStarted();
            noticeSeen_ = noticeUp;
            noticesShown_ = noticeUp ? 1 : 0;
            noticeGone_ = false;
            resultsShown_ = 0;
        } else if (fired > lastShotsFired_) {
            shotsTotal_ += fired - lastShotsFired_;
            Note("(a shot is fired)");
            if (!noticeGone_) return "a shot was fired before the pre-level notice had come and gone";
            if (covered && lastCovered_) return "a shot was fired while a dialog covered the game screen";
        }
        lastShotsFired_ = fired;
        lastCovered_ = covered;

        // Played: from the notice's leaving to the level's end.
        const bool playing =
            noticeGone_ && screen->getLevelStarted() && board->getIsPlayingGame() && !view->IsLevelDecided();
        if (playing) {
            if (AnyShown<StartGameDialog>(now.shown)) return "a start dialog is over a level being played";
            if (noticeUp) return "the pre-level notice is over a level being played";
            if (eng::IntDictionary* dict = board->getBubbleDictionary())
                for (const auto& e : dict->entries()) {
                    auto* b = static_cast<BaseBubble*>(e.value);
                    if (!Drawn(b))
                        return "the bubble at row " + std::to_string(e.key / 11) + " column " +
                               std::to_string(e.key % 11) + " is on the board but not drawn (" + WhyNotDrawn(b) +
                               ")";
                }
            // The cannon's pointer stays on a fired bubble until the next one
            // is loaded; only one still waiting to be fired (no cell yet) counts.
            // The telescope's look hides both on purpose.
            const bool looking = board->getIsUsedTelescopeProperty();
            if (BaseBubble* b = board->getCurrentReadyBubble(); b && b->getRow() < 0 && !looking)
                if (!Drawn(b)) return "the bubble in the cannon is not drawn (" + WhyNotDrawn(b) + ")";
            if (BaseBubble* b = board->getWaiteBubble(); b && !looking)
                if (!Drawn(b)) return "the waiting bubble at the cat is not drawn (" + WhyNotDrawn(b) + ")";
        }

        // What sits at the cannon and at the cat, the board left out.
        if (eng::Node* batch = view->getBubbleBatch(); batch && InScene(batch)) {
            std::set<const eng::Ref*> onBoard;
            if (eng::IntDictionary* dict = board->getBubbleDictionary())
                for (const auto& e : dict->entries()) onBoard.insert(e.value);
            int atCannon = 0, atCat = 0;
            for (eng::Node* child : batch->getChildren()) {
                auto* b = dynamic_cast<BaseBubble*>(child);
                if (!b || onBoard.count(b) || !Drawn(b)) continue;
                const eng::Vec2 p = WorldPoint(b);
                atCannon += std::hypot(p.x - kCannonX, p.y - kCannonY) < 10;
                atCat += std::hypot(p.x - kCatX, p.y - kCatY) < 10;
            }
            if (atCannon > 1) return std::to_string(atCannon) + " bubbles sit in the cannon";
            if (atCat > 1) return std::to_string(atCat) + " bubbles sit at the cat";
        }

        // An open turn with nothing moving: the loaded bubble is at the cannon.
        eng::Layer* page = screen->getGamePageLayer();
        BaseBubble* ready = board->getCurrentReadyBubble();
        if (playing && !covered && ready && GameControl::sharedGameControl()->getIsCouldClick() &&
            !view->getIsAutoShootBubble() && page && page->getNumberOfRunningActions() == 0 &&
            ready->getNumberOfRunningActions() == 0 && !ready->getIsShoot()) {
            const eng::Vec2 p = WorldPoint(ready);
            if (std::hypot(p.x - kCannonX, p.y - kCannonY) > 3)
                return "the loaded bubble sits at " + Point(p) + ", not in the cannon, while the turn is open";
            if (BaseBubble* waiting = board->getWaiteBubble(); waiting && waiting->getNumberOfRunningActions() == 0) {
                const eng::Vec2 w = WorldPoint(waiting);
                if (std::hypot(w.x - kCatX, w.y - kCatY) > 3)
                    return "the waiting bubble sits at " + Point(w) + ", not at the cat, while the turn is open";
            }
        }

        // Results.
        CCBaseDialog* result = factory->getDialog(DialogFactory::kGameResult);
        const bool resultNow = result && InScene(result);
        if (resultNow && !resultUp_) {
            ++resultsShown_;
            ++resultsTotal_;
            Note("(a result is up)");
            if (resultsShown_ > 1) return "a second result for the same level";
            if (!sessionStarted_) return "a result for a level that never started";
        }
        resultUp_ = resultNow;
    } else {
        lastShotsFired_ = 0;
        lastCovered_ = false;
        CCBaseDialog* result = factory->getDialog(DialogFactory::kGameResult);
        if (result && InScene(result) && !resultUp_) return "a result is up with no game screen";
        resultUp_ = false;
    }

    // The wallet: memory against the save, and no rise without a reward.
    if (std::string s = CheckSave(); !s.empty()) return s;
    if (DBUserInfoPtr u = BaseData::sharedBaseData()->getUserInfo()) {
        if (haveWallet_) {
            const bool explained = rewardEverShown_ && frame_ - rewardShownFrame_ <= kRewardGrace;
            char text[160];
            if (!explained && (u->Health > lives_ || u->Coin > coins_ || u->Diamond > diamonds_)) {
                std::snprintf(text, sizeof text,
                              "the wallet rose with no reward or purchase shown: lives %d->%d, coins %.0f->%.0f, "
                              "diamonds %.0f->%.0f",
                              lives_, u->Health, coins_, u->Coin, diamonds_, u->Diamond);
                return text;
            }
            const bool shopping = shopEverShown_ && frame_ - shopShownFrame_ <= kRewardGrace;
            if (u->Health < lives_ && (!shopping || lives_ - u->Health > 1)) {
                std::snprintf(text, sizeof text, "lives fell from %d to %d%s", lives_, u->Health,
                              shopping ? " at once" : " with no level started");
                return text;
            }
            if (!shopping && (u->Coin < coins_ || u->Diamond < diamonds_)) {
                std::snprintf(text, sizeof text, "coins %.0f->%.0f, diamonds %.0f->%.0f with nothing bought", coins_,
                              u->Coin, diamonds_, u->Diamond);
                return text;
            }
        }
        haveWallet_ = true;
        lives_ = u->Health;
        coins_ = u->Coin;
        diamonds_ = u->Diamond;
    }
    return "";
}

}  // namespace monkey
