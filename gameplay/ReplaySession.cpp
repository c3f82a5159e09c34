/*
 * Records a level's game as events stamped with a frame count, or plays such a list back through
 * the same game code. The mode goes from RecordArmed to Recording to Idle, or from ReplayArmed to
 * Replaying to ReplayDone, moved on by the hooks for set-up, play start, end and leaving. Both
 * sides seed the random generator at set-up and again when play starts, and count frames from that
 * second moment, so draws and frame numbers line up. FinishRecording and FinishReplay close a run
 * and put the random draws and the frame counter back.
 */
#include "gameplay/ReplaySession.h"

#include <cstdio>
#include <cstdlib>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/OpenLevel.h"
#include "data/BaseDao.h"
#include "progress/BaseData.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"
#include "ui/GamePropertySprite.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace {

ReplaySession* g_session = nullptr;
const char* const kFrameKey = "ReplaySession.frames";
// Play starts on a stream of its own: however many draws the set-up took
// while the ready-go sign ran (or the bot waited), the first shot's draws match.
constexpr uint32_t kPlayStreamMix = 0x5bd1e995u;

BaseDataBoard* Board() { return BaseDataBoard::sharedBaseDataBoard(); }

}  // namespace

ReplaySession* ReplaySession::shared() {
    if (!g_session) g_session = new ReplaySession();
    return g_session;
}

// The scheduled counter captures the session's pointer, so it has to be unscheduled before the
// delete, or the next frame would write to freed memory.
void ReplaySession::Reset() {
    if (g_session) {
        g_session->StopFrameCount();
        g_session->EndLevelRandom();
    }
    delete g_session;
    g_session = nullptr;
}

// Only arms the recording; it begins at the next OnLevelSetUp. An empty path keeps the result in
// memory, because FinishRecording then returns before saving.
void ReplaySession::RecordTo(const std::string& path) {
    mode_ = Mode::RecordArmed;
    recordPath_ = path;
    recordingDone_ = false;
}

void ReplaySession::RecordInMemory() { RecordTo(""); }

// Changes nothing, so it can be asked before a replay is started. The version must match exactly,
// and the hash must match the level as this game reads it now: either difference could change the
// play without any event being wrong.
bool ReplaySession::Check(const replay::Replay& r, const std::string& name, std::string& error) const {
    if (r.version != BUBBLES_VERSION_NAME) {
        error = name + ": recorded by version " + r.version + " of the game; this is version " BUBBLES_VERSION_NAME
                       " and replays only its own games";
        return false;
    }
    const int count = ConfiguredLevelCount();
    if (r.level > count) {
        error = name + ": level " + std::to_string(r.level) + " is not one of this game's levels (1 to " +
                std::to_string(count) + ")";
        return false;
    }
    const std::string hash = replay::LevelHash(r.level);
    if (hash != r.levelHash) {
        error = name + ": level " + std::to_string(r.level) +
                " has changed since this game was recorded (its level hash differs); it cannot be replayed";
        return false;
    }
    return true;
}

bool ReplaySession::StartReplay(const replay::Replay& r, const std::string& name, std::string& error) {
    // Checked before any field is touched, so a refused replay leaves the session's mode and the
    // touch input as they were.
    if (!Check(r, name, error)) return false;
    playing_ = r;
    playingName_ = name;
    nextEvent_ = 0;
    playStarted_ = false;
    leaveRequested_ = false;
    frames_ = 0;
    framesSinceOpen_ = 0;
    replayStatus_ = 0;
    // Armed before the level is opened, because OnLevelSetUp runs during the opening and takes the
    // replay's seed only in this mode.
    mode_ = Mode::ReplayArmed;
    // The replay is the only input: a finger or the mouse cannot change its game.
    eng::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    std::string why;
    if (!OpenLevelDirectly(r.level, r.startItems, why)) {
        error = name + ": " + why;
        mode_ = Mode::Idle;
        EndLevelRandom();
        eng::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
        return false;
    }
    // OnLevelSetUp should have moved the mode on while the level opened. Any other mode here means
    // the replay is not running on its seed, so no event may be fired.
    if (mode_ != Mode::Replaying) {
        error = name + ": level " + std::to_string(r.level) + " did not set up for the replay";
        mode_ = Mode::Idle;
        eng::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
        return false;
    }
    eng::Log("replaying %s: level %d, %zu events", name.c_str(), r.level, r.events.size());
    return true;
}

// srand48 restarts the sequence that lrand48 and its relatives draw from, so the same seed gives
// the same draws as long as they are made in the same order. One extra draw on one side shifts
// every later one.
void ReplaySession::BeginLevelRandom(uint32_t seed) {
    srand48(long(seed));
    Util::SetClockFreeDraws(true);
}

void ReplaySession::EndLevelRandom() { Util::SetClockFreeDraws(false); }

// The old callback is removed first, so starting again cannot leave two counters adding to
// frames_. The count stays 0 until the scheduler's first tick after this call.
void ReplaySession::StartFrameCount() {
    frames_ = 0;
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    scheduler->unschedule(kFrameKey, nullptr);
    scheduler->schedule([this](float) { ++frames_; }, nullptr, kFrameKey, 0, eng::Node::REPEAT_FOREVER, 0, false);
}

void ReplaySession::StopFrameCount() {
    // Without a director there is nothing to unschedule, so this may be called late in a shutdown.
    if (eng::Director* director = eng::Director::getInstanceIfCreated())
        director->getScheduler()->unschedule(kFrameKey, nullptr);
}

void ReplaySession::OnLevelSetUp() {
    // A level set up while the recorded one was still open replaces it: the
    // first is over, as left.
    if (mode_ == Mode::Recording) FinishRecording(true);
    if (mode_ == Mode::RecordArmed) {
        recording_ = replay::Replay();
        recording_.version = BUBBLES_VERSION_NAME;
        recording_.level = BaseData::sharedBaseData()->getCurrentLevel();
        recording_.levelHash = replay::LevelHash(recording_.level);
        // From the run's own generator: a seeded run records the same seed.
        recording_.seed = uint32_t(lrand48());
        for (int i = 0; i < 4; ++i) recording_.startItems[i] = Board()->StartPropertyFlags[i];
        playStarted_ = false;
        held_ = false;
        frames_ = 0;
        mode_ = Mode::Recording;
        BeginLevelRandom(recording_.seed);
        return;
    }
    if (mode_ == Mode::ReplayArmed) {
        mode_ = Mode::Replaying;
        BeginLevelRandom(playing_.seed);
        return;
    }
    // The remaining events belong to the first level, so they must not go on in another one.
    if (mode_ == Mode::Replaying) FinishReplay(1, "", playingName_ + ": another level was set up during the replay");
}

void ReplaySession::OnPlayStarted() {
    if (mode_ != Mode::Recording && mode_ != Mode::Replaying) return;
    // One start for each set-up: a second call would reseed the generator and set the frame count
    // back in the middle of a game.
    if (playStarted_) return;
    playStarted_ = true;
    const uint32_t seed = mode_ == Mode::Recording ? recording_.seed : playing_.seed;
    // The second seed is derived from the first, so the file needs only one: seed 184467 (0x2d093)
    // becomes 0x5bd33906 here, in a recording and in its replay alike.
    srand48(long(seed ^ kPlayStreamMix));
    StartFrameCount();
}

// Stamped with the frames counted so far, which is the same number OnFrameStart compares with when
// it fires the event again. Events are appended as they happen, so their frames never go down
// within a recording.
void ReplaySession::OnShot(int aimMillidegrees) {
    if (mode_ != Mode::Recording) return;
    recording_.events.push_back({replay::Event::Kind::Shot, frames_, aimMillidegrees});
}

void ReplaySession::OnSwap() {
    if (mode_ != Mode::Recording) return;
    recording_.events.push_back({replay::Event::Kind::Swap, frames_, 0});
}

// Only a change is written: held, held, released gives one Pause and one Resume. A hold before
// play starts is dropped, as the frame count is not running yet.
void ReplaySession::OnLevelHeld(bool held) {
    if (mode_ != Mode::Recording || !playStarted_ || held == held_) return;
    held_ = held;
    recording_.events.push_back({held ? replay::Event::Kind::Pause : replay::Event::Kind::Resume, frames_, 0});
}

void ReplaySession::OnCurseRelieved() {
    if (mode_ != Mode::Recording) return;
    recording_.events.push_back({replay::Event::Kind::Relieve, frames_, 0});
}

void ReplaySession::OnCurseDeclined() {
    if (mode_ != Mode::Recording) return;
    recording_.events.push_back({replay::Event::Kind::Decline, frames_, 0});
}

void ReplaySession::OnPropUsed(int id) {
    if (mode_ != Mode::Recording) return;
    // The third value in the braces is the aim, so the prop has to be set by name.
    replay::Event e{replay::Event::Kind::Prop, frames_, 0};
    e.prop = id;
    recording_.events.push_back(e);
}

void ReplaySession::OnLessonDismissed(int tappedProp) {
    if (mode_ != Mode::Recording) return;
    replay::Event e{replay::Event::Kind::Lesson, frames_, 0};
    // A tap on anything outside the props bar's range is stored as 0: 9 stays 9, while 14 becomes
    // 0.
    e.prop = tappedProp >= replay::kFirstProp && tappedProp <= replay::kLastProp ? tappedProp : 0;
    recording_.events.push_back(e);
}

// Plays a recorded prop as a tap on its button: find its page, make sure there is a unit to spend,
// show the page, then end a touch on the cell. False with the reason in `why` when a step fails,
// which ends the replay.
bool ReplaySession::UseProp(int id, long frame, std::string& why) {
    const std::string what = "prop " + std::to_string(id) + " at frame " + std::to_string(frame);
    GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
    if (!bar || !bar->getParent()) {
        why = what + " found no props bar";
        return false;
    }
    // The bar's page that holds the prop, so its cell is made.
    const auto& props = bar->getProps();
    // Pages count from 1, so 0 can mean not found. With 4 props to a page, index 5 would give 5 /
    // 4 + 1 = 2.
    int page = 0;
    for (size_t i = 0; i < props.size(); ++i)
        if (props[i] && props[i]->ID == id) page = int(i) / GamePropertySprite::kPropsPerPage + 1;
    if (page == 0) {
        why = what + ": the props bar does not offer it on this level";
        return false;
    }
    // A lesson's prop still waiting for its cell is used as the cell comes
    // into view: that use is this one.
    const bool waiting = bar->getPendingAutoUse() == id;
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    PropertyInfoPtr info = data->GetPropertyInfo(id);
    // The scratch save owns what the player had bought: at least the one unit
    // the use spends, or the tap would open the diamond offer instead.
    if (!waiting && info && info->PropertyCount < 1) {
        BaseDao::instance()->AddProperty(1, id);
        data->LoadGamePropertys();
    }
    bar->ShowPage(page);
    // A changed mark shows that the page used the prop. Going on to the tap below would use it a
    // second time for one recorded event.
    if (waiting) {
        if (bar->getPendingAutoUse() != id) return true;
        why = what + ": the lesson's prop was not used as its button came into view";
        return false;
    }
    PropertyItem* cell = bar->ItemFor(id);
    if (!cell) {
        why = what + " found no button for it on the props bar";
        return false;
    }
    // The use may rebuild the bar's cells: this one lives through it.
    eng::RefPtr<PropertyItem> keep(cell);
    // Asks for the info again, so the cell shows the count after the unit added above and not the
    // one read before it.
    cell->UpdateUI(data->GetPropertyInfo(id));
    if (cell->SetTouchEnded()) return true;
    why = what + " was refused";
    return false;
}

// A recording that ends here gets no Leave event, and the mode has moved on by the time the screen
// closes, so the later OnLevelLeft does nothing. A replay passes only when all its events were
// used and the outcome, if one was recorded, is equal.
void ReplaySession::OnLevelEnded() {
    if (mode_ == Mode::Recording) {
        FinishRecording(false);
        return;
    }
    if (mode_ != Mode::Replaying) return;
    const replay::Outcome o = replay::CurrentOutcome();
    const std::string line = "replay: level " + std::to_string(playing_.level) + " " + replay::OutcomeText(o);
    replayOutcome_ = o;
    // Unused events fail the replay even if the score agrees: with 3 events and nextEvent_ at 2,
    // one is still to come.
    if (nextEvent_ < playing_.events.size()) {
        FinishReplay(1, line,
                     playingName_ + ": the level ended at frame " + std::to_string(frames_) + " with " +
                         std::to_string(playing_.events.size() - nextEvent_) +
                         " recorded events still to come; the game no longer plays as recorded");
        return;
    }
    if (playing_.hasOutcome && o != playing_.outcome) {
        FinishReplay(1, line, playingName_ + ": recorded as " + replay::OutcomeText(playing_.outcome) +
                                  "; the game no longer plays as recorded");
        return;
    }
    FinishReplay(0, line, "");
}

void ReplaySession::OnLevelLeft() {
    if (mode_ == Mode::Recording) {
        FinishRecording(true);
        return;
    }
    if (mode_ != Mode::Replaying && mode_ != Mode::ReplayArmed) return;
    const replay::Outcome o = replay::CurrentOutcome();
    replayOutcome_ = o;
    const std::string line = "replay: level " + std::to_string(playing_.level) + " " + replay::OutcomeText(o) + " (left)";
    // The Leave must be the one event still open, and on its own frame: with 3 events nextEvent_
    // has to be 2. An empty list fails the first test (0 + 1 is not 0), so back() is not reached
    // on it.
    const bool asRecorded = nextEvent_ + 1 == playing_.events.size() &&
                            playing_.events.back().kind == replay::Event::Kind::Leave &&
                            playing_.events.back().frame == frames_;
    if (!asRecorded) {
        FinishReplay(1, line, playingName_ + ": the level was left at frame " + std::to_string(frames_) +
                                  " before the replay's end");
        return;
    }
    ++nextEvent_;
    if (playing_.hasOutcome && o != playing_.outcome) {
        FinishReplay(1, line, playingName_ + ": recorded as " + replay::OutcomeText(playing_.outcome) +
                                  "; the game no longer plays as recorded");
        return;
    }
    FinishReplay(0, line, "");
}

// Repeats one recorded action through the game's own entry points. False, with `why` filled in,
// means the game did not accept what it accepted while recording, so the two have drifted apart.
bool ReplaySession::FireEvent(const replay::Event& e, std::string& why) {
    switch (e.kind) {
        case replay::Event::Kind::Shot:
            if (GameControl::sharedGameControl()->FireRecordedShot(e.aimMillidegrees)) return true;
            why = "the shot at frame " + std::to_string(e.frame) + " (aim " + replay::AimText(e.aimMillidegrees) +
                  ") found no open turn";
            return false;
        case replay::Event::Kind::Swap: {
            GameLayerDialog* screen = DialogFactory::GetInstance()->getGameLayerDialog();
            if (screen && screen->SwapWithCat()) return true;
            why = "the swap at frame " + std::to_string(e.frame) + " was refused";
            return false;
        }
        case replay::Event::Kind::Pause:
            // The pause dialog holds the game as the player's pause (or leave question) did.
            if (GameLayerDialog* screen = DialogFactory::GetInstance()->getGameLayerDialog())
                DialogFactory::GetInstance()->ShowPauseGameDialog(screen->getGameLayer());
            return true;
        case replay::Event::Kind::Resume:
            DialogFactory::GetInstance()->CancelPauseGameDialog();
            return true;
        case replay::Event::Kind::Relieve:
        case replay::Event::Kind::Decline: {
            // The answer the player gave the curse-relief offer; the offer closes
            // as it does once answered (nothing is paid: a replay's save is a scratch one).
            if (!Board()->getIsCurseing()) {
                why = "the curse relief at frame " + std::to_string(e.frame) + " found no curse";
                return false;
            }
            CCBaseDialog* offer = DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty);
            // An offer that is not on screen is no failure: the running curse alone decides
            // whether the answer can be given.
            if (offer && offer->getParent()) offer->CancelNoAnim();
            if (e.kind == replay::Event::Kind::Relieve) Board()->RelieveCurseBubble();
            else GameView::sharedGameView()->CurseReliefDeclined();
            return true;
        }
        case replay::Event::Kind::Prop: return UseProp(e.prop, e.frame, why);
        case replay::Event::Kind::Lesson: {
            TeachUtil* teach = TeachUtil::sharedTeachUtil();
            if (!teach->getIsTeaching()) {
                why = "the lesson dismissed at frame " + std::to_string(e.frame) + " was not on screen";
                return false;
            }
            // As a tap: its start, then where it was (a prop lesson does not
            // use its prop itself when the tap was on that prop), then its end.
            // Whether the tap went on to play does not matter here: what it
            // did in play is recorded as events of their own.
            teach->SetOnTouchBegan();
            // A lesson recorded with 0 counts as a tap off the props and leaves the property ID
            // alone; one recorded with 9 sets both the flag and the ID before the touch ends.
            teach->setIsTouchProperty(e.prop != 0);
            if (e.prop) teach->setTouchPropertyID(e.prop);
            teach->SetOnTouchEnded();
            return true;
        }
        case replay::Event::Kind::Leave:
            // As the leave question's yes: the game screen closes.
            DialogFactory::GetInstance()->CancelGameLayerDialog();
            return true;
    }
    // Each case above returns, so only a value outside the enum gets here.
    return false;
}

// Drives a replay one frame at a time: a requested leave first, then the wait for play to start,
// then the events that are due, and last the check for a level that does not end. A replay that
// stalls is failed after allowance_ frames instead of running for ever.
void ReplaySession::OnFrameStart() {
    if (mode_ != Mode::Replaying && mode_ != Mode::ReplayArmed) return;
    if (leaveRequested_) {
        // Cleared before the screen closes, so one request closes it once.
        leaveRequested_ = false;
        DialogFactory::GetInstance()->CancelGameLayerDialog();
        return;
    }
    ++framesSinceOpen_;
    if (!playStarted_) {
        if (framesSinceOpen_ > allowance_)
            FinishReplay(1, "", playingName_ + ": play never started on level " + std::to_string(playing_.level));
        return;
    }
    const auto& events = playing_.events;
    // Several events may share a frame: with events at 640, 640 and 650, frame 640 fires two and
    // keeps the third. The mode is tested each time round because firing an event can end the
    // level and with it the replay.
    while (mode_ == Mode::Replaying && nextEvent_ < events.size() && events[nextEvent_].frame <= frames_) {
        const replay::Event& e = events[nextEvent_];
        std::string why;
        // Counted before it is fired, because the level may end inside the call and OnLevelEnded
        // would take this event as still to come. A Leave is not counted here: OnLevelLeft expects
        // it open and counts it itself.
        if (e.kind != replay::Event::Kind::Leave) ++nextEvent_;
        if (!FireEvent(e, why)) {
            FinishReplay(1, "", playingName_ + ": " + why + "; the game no longer plays as recorded");
            return;
        }
        if (e.kind == replay::Event::Kind::Leave) return;  // OnLevelLeft has finished the replay
    }
    if (mode_ != Mode::Replaying) return;
    const long last = events.empty() ? 0 : events.back().frame;
    // With the last event at 700 and an allowance of 1000 frames, the replay would fail at frame
    // 1701. Without events the wait is measured from frame 0.
    if (nextEvent_ >= events.size() && frames_ > last + allowance_)
        FinishReplay(1, "", playingName_ + ": level " + std::to_string(playing_.level) + " had not ended " +
                                std::to_string(allowance_) + " frames after the last recorded event");
}

// Ends a running recording as if the level were left now, whatever the level does afterwards. An
// armed one is dropped without a message.
void ReplaySession::FinishRecordingNow() {
    if (mode_ == Mode::Recording) FinishRecording(true);
    else if (mode_ == Mode::RecordArmed) mode_ = Mode::Idle;
}

// Gives each unfinished run an ending: a recording is closed as left and saved, an armed one with
// a path reports that no file came of it, and a replay fails.
void ReplaySession::OnShutdown() {
    if (mode_ == Mode::Recording) FinishRecording(true);
    else if (mode_ == Mode::RecordArmed && !recordPath_.empty())
        std::fprintf(stderr, "bubbles: no level was played, so nothing was recorded to %s\n", recordPath_.c_str());
    else if (IsReplaying())
        FinishReplay(1, "", playingName_ + ": the run ended before the replayed level did (frame " +
                                std::to_string(frames_) + ")");
    StopFrameCount();
}

// The outcome is read from the level as it stands, so the hooks must call this while the board
// still holds the finished game.
void ReplaySession::FinishRecording(bool left) {
    if (left) recording_.events.push_back({replay::Event::Kind::Leave, frames_, 0});
    recording_.hasOutcome = true;
    recording_.outcome = replay::CurrentOutcome();
    recordingDone_ = true;
    // Idle from here on, so hooks that follow add no events to the finished recording.
    mode_ = Mode::Idle;
    StopFrameCount();
    EndLevelRandom();
    if (recordPath_.empty()) return;
    std::string error;
    if (!replay::Save(recordPath_, recording_, error)) {
        // recordingDone_ stays true and the recording stays in memory; only the file is missing,
        // which this flag tells.
        recordFailed_ = true;
        std::fprintf(stderr, "bubbles: %s\n", error.c_str());
        return;
    }
    eng::Log("the game of level %d was recorded to %s (%zu events)", recording_.level, recordPath_.c_str(),
             recording_.events.size());
}

// The single end of a started replay: status 0 for one that went as recorded, 1 for the rest, with
// `error` empty only on success. The mode changes first, so the loop in OnFrameStart stops and
// later hooks leave the result alone.
void ReplaySession::FinishReplay(int status, const std::string& line, const std::string& error) {
    mode_ = Mode::ReplayDone;
    replayStatus_ = status;
    StopFrameCount();
    EndLevelRandom();
    // The result on screen belongs to the player again.
    if (eng::Director* director = eng::Director::getInstanceIfCreated())
        director->getTouchDispatcher()->setDispatchEvents(true);
    if (!error.empty()) eng::Log("%s", error.c_str());
    // Called last, when the status is set and the counter, random draws and touches are back, so
    // the callback sees a finished session.
    if (onReplayDone_) onReplayDone_(status, line, error);
}
