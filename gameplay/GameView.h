#pragma once
// The controller of the level being played. The game screen hands it its
// layers once; from then on it builds each level's content (board, cannon,
// cat, containers, bumpers, counters), loads the cannon and the waiting
// bubble, fires the shot the touch handler asks for, continues the turn after
// the board has resolved a shot, keeps the shot counter, shows the level's
// short notices, credits points and starts the end of the level. The rules of
// matching and scoring live in the board; they call back in here.
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Layer;
class Node;
class Sprite;
class SpriteBatchNode;
class LabelBMFont;
class MenuItemSprite;
class ProgressTimer;
}
class BaseLayer;
class BaseBubble;
class CannonSprite;
class LineSprite;
class ContainerSprite;
class ContainerCoverSprite;
class BumperSprite;
class GuardnetSprite;
class TimerSprite;
class StarSprite;

class GameView : public eng::Ref {
public:
    static GameView* sharedGameView();
    // Tests: drops every node and the singleton.
    static void ResetForTest();

    // ---- level set-up and turns ----
    void InitConfiguration(BaseLayer* gameLayer, eng::Layer* gamePageLayer, eng::Layer* topLayer,
                           eng::Layer* effectLayer);
    void ResetData();
    void InitData();
    void InitBubble();
    void StartGame();
    void InitShootBubble();
    void ShowShootBubble();
    void ShowWaitBubble();
    // Fires the cannon bubble towards `point` (screen); `angle` is the elevation in degrees.
    void EmissionBubble(const eng::Vec2& point, float angle);
    void UpdateBubbleShow(bool afterShot);
    // A tall board still on its way from its top row down to where play
    // starts is put there at once and the cannon loaded (the bot has no eyes
    // for the opening); nothing otherwise.
    void FinishOpeningGlide();

    // ---- forwarding to the cannon and the aiming line ----
    void RotationCannon(float angle);
    void CannonShoot();
    void CannonCanntRotationNotice();
    void CannonHideCanntRotationNotice();
    void ShowLineDot(const eng::Vec2& point, float angle, bool recolour);
    void HideLineDot();

    // ---- the cat ----
    void ShowCatAnim();
    void ShowCatJzAnim();
    void CatAnimFinish();

    // ---- notices and effects ----
    void ShakeGameLayer();
    void ShowVacantNotice(const std::string& text);
    void HideVacantNotice();
    // `point` in board coordinates.
    void ShowBatterCountNotice(const std::string& text, const eng::Vec2& point);
    void HideBatterCountNotice();
    void ShowVacantPositionSprite(int index);
    void AddTimer();
    void StopTimer();
    // The timed level's badge fades while board bubbles lie under it (at play
    // start and after every turn, when the board has settled).
    void ShadeTimerOverBoard();
    void ShowTeach();
    void ShowBuyRelieveCurseNotice();
    void BuyRelieveCurseNoticeDialog();
    // Starts the physics updates of the falling bubbles.
    void UpdateBox2d();

    // ---- end of the level ----
    // Decides how the level ends; every path that ends a level comes here or
    // to ShowGameResultDialog, and the result is asked for once however many do.
    void GameResultHandle();
    void ShowGameResultDialog();
    void ShowGameResultDialog2();
    // A blast bubble has gone off: the level is lost at once, on every pass type.
    void BlastGoneOff();
    // The player declined to relieve a curse: the level is lost and the failed
    // result is shown, once, like every other end (the buy dialog's close).
    void CurseReliefDeclined();
    // The level's end has been reached: no cannon is loaded, no shot fired,
    // no aim shown and no countdown runs any more.
    bool IsLevelDecided() const { return LevelDecided; }
    // How often this level asked for the result dialog (1 once it has ended).
    int getResultRequestCount() const { return ResultRequestCount; }
    // Shots the player fired in this level (the bonus shots not counted).
    int getShotsFired() const { return ShotsFired; }
    // Forgets how the last level ended; every level start does this.
    void ResetLevelEnd();

    // ---- bumpers ----
    void AddBumperSprite();
    void ReduceBumperSprite();

    // ---- props in the level ----
    bool IsCanUseRainbowBubble(int kind);
    void UseingRainbowBubble();
    void UseingBombBubbl();
    void UseingThunderBubble();
    void ShowUsingPropertyBubbleEffect();
    bool IsCanUseContainerCover();
    void UseingContainerCover();
    void UseingTelescope();
    void UseTelescopeFinish();
    void UseingElectricFan();
    void UseingShield();
    void UseingGuardnet();
    void UseingGuardnetFinish(float x);

    // ---- score ----
    void UpdateScore(float points);
    void UpdateScore();
    // A falling bubble landed at screen x with the score it collected and its sign.
    void UpdateScore(float x, float score, int sign);
    void AutoShootSurplusBubble();
    void ShootSurplusBubble();
    void StartShootSurplusBubble(eng::Node* node, BaseBubble* bubble);
    void StopAutoShootSurplusBubble();

    // ---- accessors ----
    eng::Layer* getGamePageLayer() const { return GamePageLayer; }
    void setGamePageLayer(eng::Layer* l);
    BaseLayer* getGameLayer() const { return GameLayer; }
    eng::Layer* getTopLayer() const { return TopLayer; }
    eng::Layer* getEffectLayer() const { return EffectLayer; }
    eng::MenuItemSprite* getCatMneuItem() const { return CatMneuItem; }
    void setCatMneuItem(eng::MenuItemSprite* m) { CatMneuItem = m; }
    const eng::Vec2& getLineTouchPoint() const { return LineTouchPoint; }
    void setLineTouchPoint(const eng::Vec2& p) { LineTouchPoint = p; }
    int getLineAngale() const { return LineAngale; }
    void setLineAngale(int a) { LineAngale = a; }
    bool getIsAutoShootBubble() const { return IsAutoShootBubble; }
    void setIsAutoShootBubble(bool v) { IsAutoShootBubble = v; }
    bool getCanAutoShootSurplus() const { return CanAutoShootSurplus; }
    eng::SpriteBatchNode* getBubbleBatch() const { return BubbleBatch; }
    eng::SpriteBatchNode* getUpBatch() const { return UpBatch; }
    eng::SpriteBatchNode* getDownBatch() const { return DownBatch; }
    CannonSprite* getCannon() const { return Cannon; }
    LineSprite* getLine() const { return Line; }
    eng::Sprite* getCatSprite() const { return CatSprite; }
    ContainerSprite* getContainer(int i) const { return (i >= 0 && i < 5) ? Containers[i] : nullptr; }
    ContainerCoverSprite* getContainerCover(int i) const { return (i >= 0 && i < 2) ? ContainerCovers[i] : nullptr; }
    GuardnetSprite* getGuardnet() const { return Guardnet; }
    TimerSprite* getTimerSprite() const { return Timer; }
    eng::Sprite* getTopMarker(int i) const { return (i >= 0 && i < 11) ? TopMarkers[i] : nullptr; }
    eng::LabelBMFont* getShotCounterLabel() const { return ShotCounterLabel; }
    eng::LabelBMFont* getVacantNoticeLabel() const { return VacantNoticeLabel; }
    eng::LabelBMFont* getBatterNoticeLabel() const { return BatterNoticeLabel; }
    eng::LabelBMFont* getLevelLabel() const { return LevelLabel; }
    float getStarProgressPercent() const { return StarProgressPercent; }
    // Straight above the cannon: x 320 and the y of cell (2, 5).
    eng::Vec2 StraightUpPoint() const;

private:
    GameView() = default;
    ~GameView() override;
    BaseBubble* MakeRandomShootBubble();
    void ShowShotCount(int count);
    // The first end reached decides the level: input off, cannon and line settled, timer stopped.
    void DecideLevel();
    // The one call of the result dialog of a level.
    void OpenResultDialog();

    BaseLayer* GameLayer = nullptr;          // retained
    eng::Layer* GamePageLayer = nullptr;     // retained
    eng::Layer* TopLayer = nullptr;          // retained
    eng::Layer* EffectLayer = nullptr;       // retained
    eng::SpriteBatchNode* UpBatch = nullptr;      // retained
    eng::SpriteBatchNode* DownBatch = nullptr;    // retained
    eng::SpriteBatchNode* BubbleBatch = nullptr;  // per level
    eng::SpriteBatchNode* LineBatch = nullptr;    // per level
    eng::MenuItemSprite* CatMneuItem = nullptr;   // retained
    eng::Sprite* CatSprite = nullptr;             // retained
    CannonSprite* Cannon = nullptr;               // retained
    eng::Sprite* CannonBase = nullptr;            // retained
    LineSprite* Line = nullptr;                   // per level
    eng::Vec2 LineTouchPoint;
    int LineAngale = 0;
    ContainerSprite* Containers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};  // retained
    ContainerCoverSprite* ContainerCovers[2] = {nullptr, nullptr};                    // retained
    BumperSprite* Bumpers[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};  // retained
    GuardnetSprite* Guardnet = nullptr;            // retained
    eng::Sprite* TopMarkers[11] = {};              // per level
    eng::LabelBMFont* ShotCounterLabel = nullptr;  // retained
    eng::LabelBMFont* LevelLabel = nullptr;        // retained
    TimerSprite* Timer = nullptr;                  // retained
    eng::LabelBMFont* VacantNoticeLabel = nullptr;  // retained
    eng::LabelBMFont* BatterNoticeLabel = nullptr;  // retained
    eng::ProgressTimer* StarProgress = nullptr;     // retained
    eng::Sprite* StarProgressBackground = nullptr;  // retained
    StarSprite* Stars[3] = {nullptr, nullptr, nullptr};  // retained
    eng::Sprite* StarDividers[3] = {nullptr, nullptr, nullptr};  // retained
    float StarProgressPercent = 0;
    bool CanAutoShootSurplus = true;
    bool IsAutoShootBubble = false;
    int SurplusSoundCounter = 0;
    bool startShotsGranted_ = false;  // the extra-shots start item pays once per level
    bool LevelDecided = false;
    bool ResultRequested = false;  // the cat's verdict or the short wait before the result has begun
    int ResultRequestCount = 0;
    int ShotsFired = 0;
    bool configured_ = false;
};
