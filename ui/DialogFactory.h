#pragma once
// Creates each dialog once, keeps it, and shows, updates and closes it on
// request. Operations on a dialog that has not been created yet do nothing.
#include <functional>
#include <string>

#include "engine/Ref.h"

#include "data/ConfigRecords.h"
#include "ui/CCBaseDialog.h"

class StartGameDialog;
class GameResultDialog;
class GamePreNoticeDialog;
class BuyPropertyDialog;
class GameLayerDialog;
class GameHelpDialog;
class ExitGameNoticeDialog;
class NoticeDialog;
class PauseGameDialog;
class PropertyHelpDialog;
class LoginRewardDialog;
class FlopRewardDialog;

class DialogFactory {
public:
    static DialogFactory* GetInstance();
    // Tests: releases every dialog and forgets the singleton.
    static void ResetForTest();
    ~DialogFactory() = default;

    // ---- Pre-level (start dialog, pre-level notice) ----
    void ShowStartGameDialog(BaseLayer* parent, int level);
    void UpdateStartGameDialogProperty();
    void ShowGamePreNoticeDialog(BaseLayer* parent);

    // ---- Result ----
    void ShowGameResultDialog(BaseLayer* parent);
    void ShowFaildGameResultDialog(BaseLayer* parent);
    void CancelGameResultDialog();

    // ---- Buying ----
    void ShowBuyPropertyDialog(BaseLayer* parent, PropertyInfoPtr prop);
    // The same over the game screen's GameLayer.
    void ShowBuyPropertyDialog(PropertyInfoPtr prop);
    void UpdateBuyPropertyDialog();
    void ShowBuyUnlockPropertyDialog(BaseLayer* parent, int lockIndex);
    void NoticeBuyPropertyResult();

    // ---- Game screen ----
    void ShowGameLayerDialog(BaseLayer* parent);
    void CancelGameLayerDialog();
    void SetGameLayerStart();
    bool GetGameLayerIsStart() const;
    void UpdateBox2d();
    // Where no game screen steps the fall (the bot plays without one), the
    // rules' request to start it goes here instead.
    void setFallStepper(std::function<void()> start) { fallStepper_ = std::move(start); }
    // The game screen's GameLayer, or null before the screen was built.
    BaseLayer* GetGameLayer() const;

    // ---- In-level and information dialogs ----
    void ShowGameHelpDialog(BaseLayer* parent);
    void ShowExitGameNoticeDialog(BaseLayer* parent, int kind);
    void CancelExitGameNoticeDialog();
    void ShowPauseGameDialog(BaseLayer* parent);
    void CancelPauseGameDialog();
    NoticeDialog* ShowNoticeDialog(BaseLayer* parent, const std::string& text);
    NoticeDialog* ShowNoticeDialog(const std::string& text);
    void ShowPropertyHelpDialog(BaseLayer* parent, int type);

    // ---- Rewards ----
    void ShowLoginRewardDialog(BaseLayer* parent);
    // A new login reward dialog with today's reward ready to collect (the
    // start screen's daily offer; the kept instance is only for viewing).
    // streak and day: the reward due (the profile's streak and today when -1).
    void ShowReceiveLoginRewardDialog(BaseLayer* parent, int streak = -1, int day = -1);
    void ShowFlopRewardDialog(BaseLayer* parent);

    // The dialog kinds held, each created once on first request.
    enum DialogKind {
        kStartGame, kGameResult, kGamePreNotice, kBuyProperty, kGameLayer, kGameHelp,
        kExitGameNotice, kNotice, kPause, kPropertyHelp, kLoginReward, kFlopReward, kDialogKindCount
    };
    // The dialog of a kind, or null while it has not been created.
    CCBaseDialog* getDialog(DialogKind kind) const { return dialogs_[kind].get(); }
    GameLayerDialog* getGameLayerDialog() const;
    // The one dialog of `kind`: made with T::create() on the first call and kept.
    template <class T>
    T* Obtain(DialogKind kind) {
        if (!dialogs_[kind]) dialogs_[kind] = T::create();
        return static_cast<T*>(dialogs_[kind].get());
    }

private:
    DialogFactory() = default;
    eng::RefPtr<CCBaseDialog> dialogs_[kDialogKindCount];
    std::function<void()> fallStepper_;
};
