#include "gameplay/LevelLifeCycle.h"

#include <initializer_list>

#include "board/BaseDataBoard.h"
#include "engine/Log.h"
#include "tutorial/TeachUtil.h"
#include "ui/BaseLayer.h"
#include "ui/CCBaseDialog.h"
#include "ui/DialogFactory.h"

namespace {

LevelLifeCycle* g_lifeCycle = nullptr;
using Phase = LevelLifeCycle::Phase;
using Input = LevelLifeCycle::Input;

// The notice comes after this long of the opening without a dialog up, and
// not before the board is in place and the cannon loaded.
constexpr float kNoticeDelay = 1.0f;

bool In(Phase p, std::initializer_list<Phase> set) {
    for (Phase q : set)
        if (p == q) return true;
    return false;
}

}  // namespace

LevelLifeCycle* LevelLifeCycle::shared() {
    if (!g_lifeCycle) g_lifeCycle = new LevelLifeCycle();
    return g_lifeCycle;
}

void LevelLifeCycle::ResetForTest() {
    delete g_lifeCycle;
    g_lifeCycle = nullptr;
}

const char* LevelLifeCycle::PhaseName(Phase p) {
    switch (p) {
        case Phase::Left: return "left";
        case Phase::Opening: return "opening";
        case Phase::Notice: return "notice";
        case Phase::ReadyGo: return "ready-go";
        case Phase::Aiming: return "aiming";
        case Phase::InFlight: return "in flight";
        case Phase::Resolving: return "resolving";
        case Phase::Looking: return "looking";
        case Phase::Swapping: return "swapping";
        case Phase::Decided: return "decided";
        case Phase::Result: return "result";
        case Phase::Lesson: return "lesson";
        case Phase::Asking: return "asking";
    }
    return "?";
}

bool LevelLifeCycle::DialogUp() const {
    DialogFactory* factory = DialogFactory::GetInstance();
    BaseLayer* layer = factory->GetGameLayer();
    if (!layer) return false;
    // The pre-level notice and the result are phases of their own.
    const CCBaseDialog* notice = factory->getDialog(DialogFactory::kGamePreNotice);
    const CCBaseDialog* result = factory->getDialog(DialogFactory::kGameResult);
    for (eng::Node* child : layer->getChildren()) {
        auto* dialog = dynamic_cast<CCBaseDialog*>(child);
        if (dialog && dialog != notice && dialog != result) return true;
    }
    return false;
}

Phase LevelLifeCycle::phase() const {
    if (In(phase_, {Phase::Left, Phase::Result})) return phase_;
    if (DialogUp()) return Phase::Asking;
    if (TeachUtil::sharedTeachUtil()->getIsTeaching()) return Phase::Lesson;
    return phase_;
}

Input LevelLifeCycle::PropInput(int id) {
    // 5, 6, 7 load the cannon; 9 is the telescope.
    if (id >= 5 && id <= 7) return Input::CannonProp;
    if (id == 9) return Input::Telescope;
    return Input::OtherProp;
}

bool LevelLifeCycle::Accepts(Input input) const {
    if (input == Input::Background) return true;
    // A dialog over the level takes every touch and key itself, so what gets
    // here under one is the dialog's own doing (a prop just bought is used).
    const bool buttons = input == Input::Pause || input == Input::Back || input == Input::Help;
    switch (phase_) {
        case Phase::Aiming:
            return true;
        case Phase::Opening:
        case Phase::Looking:
        case Phase::Swapping:
            return buttons;
        case Phase::InFlight:
        case Phase::Resolving:
            return buttons || input == Input::OtherProp;
        default:
            return false;
    }
}

bool LevelLifeCycle::MoveTo(Phase to) {
    if (to == phase_) return true;
    // Without a level on screen (the bot, the rules' own tests) there is no
    // life cycle to move: only opening a level starts one.
    if (phase_ == Phase::Left && to != Phase::Opening) return false;
    bool allowed = false;
    switch (to) {
        case Phase::Left: allowed = true; break;
        case Phase::Opening: allowed = phase_ == Phase::Left; break;
        case Phase::Notice: allowed = phase_ == Phase::Opening; break;
        case Phase::ReadyGo: allowed = phase_ == Phase::Notice; break;
        case Phase::Aiming:
            allowed = In(phase_, {Phase::ReadyGo, Phase::InFlight, Phase::Resolving, Phase::Looking, Phase::Swapping});
            break;
        case Phase::InFlight: allowed = phase_ == Phase::Aiming; break;
        case Phase::Resolving: allowed = In(phase_, {Phase::Aiming, Phase::InFlight}); break;
        case Phase::Looking:
        case Phase::Swapping: allowed = phase_ == Phase::Aiming; break;
        // An end can come at any moment of play (the clock, a blast, a board
        // with nothing left to shoot at).
        case Phase::Decided: allowed = phase_ != Phase::Result; break;
        case Phase::Result: allowed = true; break;
        default: break;
    }
    if (!allowed) {
        eng::Log("level life cycle: no move from %s to %s", PhaseName(phase_), PhaseName(to));
        return false;
    }
    phase_ = to;
    return true;
}

void LevelLifeCycle::Open() {
    if (phase_ != Phase::Left) Leave();
    MoveTo(Phase::Opening);
    openingWait_ = 0;
    noticeDue_ = true;
    playStarted_ = false;
}

bool LevelLifeCycle::Tick(float dt) {
    if (phase_ != Phase::Opening || !noticeDue_ || DialogUp()) return false;
    openingWait_ += dt;
    if (openingWait_ + 1e-4f < kNoticeDelay) return false;
    // A tall board is still on its way from its top row down to where play
    // starts: the notice would cover it.
    if (!DialogFactory::GetInstance()->GetGameLayerIsStart()) return false;
    noticeDue_ = false;
    return true;
}

void LevelLifeCycle::NoticeShown() { MoveTo(Phase::Notice); }
void LevelLifeCycle::ReadyGoShown() { MoveTo(Phase::ReadyGo); }

void LevelLifeCycle::PlayBegan() {
    if (MoveTo(Phase::Aiming)) playStarted_ = true;
}

void LevelLifeCycle::ShotFired() { MoveTo(Phase::InFlight); }

void LevelLifeCycle::ShotLanded() {
    if (phase_ == Phase::InFlight) MoveTo(Phase::Resolving);
}

void LevelLifeCycle::LookStarted() { MoveTo(Phase::Looking); }
void LevelLifeCycle::SwapStarted() { MoveTo(Phase::Swapping); }

void LevelLifeCycle::TurnOpened() {
    // Only a turn under way opens again; before play, and once the shots are
    // used up or the end is reached, the lock stays.
    if (!BaseDataBoard::sharedBaseDataBoard()->getIsPlayingGame()) return;
    if (In(phase_, {Phase::InFlight, Phase::Resolving, Phase::Looking, Phase::Swapping})) MoveTo(Phase::Aiming);
}

void LevelLifeCycle::TurnClosed() {
    if (phase_ == Phase::Aiming) MoveTo(Phase::Resolving);
}

void LevelLifeCycle::LevelDecided() {
    if (Active() && phase_ != Phase::Result) MoveTo(Phase::Decided);
}

void LevelLifeCycle::ResultShown() {
    if (Active()) MoveTo(Phase::Result);
}

void LevelLifeCycle::Leave() {
    phase_ = Phase::Left;
    noticeDue_ = false;
    openingWait_ = 0;
    playStarted_ = false;
}
