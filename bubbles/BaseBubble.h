#pragma once
// What every bubble shares, on the board, in the cannon or falling: kind and
// colour, board address, the flags of the matching and falling rules, the score
// collected on the bumpers, its two layers, and the stock animations (burst,
// shake, curse, thunder). The virtual hooks are how the board rules talk to a
// bubble without knowing its kind.
#include <string>

#include "bubbles/BubbleTypes.h"
#include "engine/Sprite.h"

namespace eng {
class Layer;
class Node;
}
class Util;
class BubbleScoreSprite;

class BaseBubble : public eng::Sprite {
public:
    static constexpr int kFallingTag = 1;

    // A plain bubble showing the named frame; null if the frame is unknown.
    static BaseBubble* create(const std::string& frame);

    virtual BubbleType getbubbleType() const { return bubbleType; }
    virtual void setbubbleType(BubbleType v) { bubbleType = v; }
    virtual BubbleColor getbubbleColor() const { return bubbleColor; }
    virtual void setbubbleColor(BubbleColor v) { bubbleColor = v; }
    virtual bool getIsSelect() const { return IsSelect; }
    virtual void setIsSelect(bool v) { IsSelect = v; }
    virtual bool getIsWillFall() const { return IsWillFall; }
    virtual void setIsWillFall(bool v) { IsWillFall = v; }
    virtual float getScore() const { return Score; }
    virtual void setScore(float v) { Score = v; }
    virtual int getScorePlusMinus() const { return ScorePlusMinus; }
    virtual void setScorePlusMinus(int v) { ScorePlusMinus = v; }
    virtual bool getIsShoot() const { return IsShoot; }
    virtual void setIsShoot(bool v) { IsShoot = v; }
    virtual bool getIsBigAdjustPoint() const { return IsBigAdjustPoint; }
    virtual void setIsBigAdjustPoint(bool v) { IsBigAdjustPoint = v; }
    virtual int getPropertyMark() const { return PropertyMark; }
    virtual void setPropertyMark(int v) { PropertyMark = v; }
    virtual int getShootSurplusPoint() const { return ShootSurplusPoint; }
    virtual void setShootSurplusPoint(int v) { ShootSurplusPoint = v; }

    // The shot came to rest beside this bubble; `count` is the running group size.
    virtual void BubbleHited() {}
    virtual void BubbleHited(int& count) { (void)count; }
    // A neighbour of the group offers its colour.
    virtual void BubbleChoice(int& count, BubbleColor color) { (void)count; (void)color; }
    // Fired towards `target` (board-layer coordinates).
    virtual void BubbleEmission(const eng::Vec2& target, float speed) { (void)target; (void)speed; }
    // Leaves the board at once.
    virtual void HideUI();
    // Leaves the board with the burst animation after `delay` seconds.
    virtual void EffecHideUI(float delay);
    // Part of a burst group being removed.
    virtual void HideWasChoiecd(float delay);
    // Starts (once) the search for bubbles still held from row 0.
    virtual void BubbleCheckFall();
    // Lost its hold: leaves the board and falls under physics.
    virtual void BubbleFall();
    virtual void CheckAroundBubbleCount() {}
    virtual void DoDeicing() {}
    virtual void RemoveFog() {}
    virtual void ShowShield() {}
    virtual void DispelShield() {}

    int getRow() const { return row; }
    int getCol() const { return col; }
    void setRowCol(int r, int c) { row = r; col = c; }
    int getMultipleCount() const { return multipleCount; }
    int getBumperHitCount(int level) const { return (level >= 1 && level <= 3) ? bumperHitCounts[level - 1] : 0; }
    eng::Node* getPageLayer() const { return pageLayer; }
    eng::Node* getEffectLayer() const { return effectLayer; }
    eng::Sprite* getCurseSprite() const { return curseSprite; }
    eng::Sprite* getMultipleSprite() const { return multipleSprite; }
    BubbleScoreSprite* getScoreSprite() const { return scoreSprite; }
    const eng::Vec2& getShakeOrigin() const { return shakeOrigin; }

    // Both layers; also makes the hidden floating score label on the page layer.
    void SetLayer(eng::Node* pageLayer, eng::Node* effectLayer);
    void ShowScoreSprite(float score);
    // One more bumper struck while falling (badge and sound).
    void DoMultiple();
    // Adds a bumper's points, doubling for each earlier strike on that bumper level.
    void SetAllScore(int level, int points);
    void DoCurse();
    void RelieveCurse();
    void ShakeBubble(float duration);
    void ShowThunderHideEffect(float delay);

    // Board key of a cell.
    static int Key(int r, int c) { return r * 11 + c; }

protected:
    BaseBubble();
    ~BaseBubble() override;
    // The end of every kind's create(): `b` initialised with `frame` (null: no
    // frame yet) and autoreleased, or null after releasing it.
    template <class Kind>
    static Kind* Created(Kind* b, const char* frame) {
        if (frame ? !b->initWithSpriteFrameName(frame) : !b->init()) {
            b->release();
            return nullptr;
        }
        b->autorelease();
        return b;
    }
    // Removes this bubble's entry (row * 11 + col) from the board, if it is the one stored there.
    void RemoveFromBoard();
    // Moves from the page layer to the effect layer, keeping its place on screen.
    void MoveToEffectLayer();
    // The burst particle, then HideUI.
    void BurstEffect();
    // The coloured kinds' answer to a shot beside them: a shot of their colour,
    // or a rainbow shot, starts the group's flood from here.
    void StartGroupIfShotMatches(int& count);
    // The coloured kinds' answer to an offered colour: `Any` or their own.
    bool AcceptsColour(BubbleColor offered) const { return offered == BubbleColor::Any || offered == bubbleColor; }
    // Joins the group being flooded and offers `passOn` to the neighbours.
    void JoinGroup(int& count, BubbleColor passOn);
    // The board kinds leave the page layer for the effect layer before the base fall.
    void FallFromPage();

    Util* util;
    eng::Node* pageLayer = nullptr;
    eng::Node* effectLayer = nullptr;
    int row = -1;
    int col = -1;
    BubbleType bubbleType = BubbleType::None;
    BubbleColor bubbleColor = BubbleColor::None;
    bool IsSelect = false;
    bool IsWillFall = true;
    float Score = 0;
    int ScorePlusMinus = 1;
    bool IsShoot = false;
    int multipleCount = 0;
    eng::Sprite* multipleSprite = nullptr;
    int bumperHitCounts[3] = {0, 0, 0};
    eng::Sprite* curseSprite = nullptr;
    eng::Vec2 shakeOrigin;
    bool IsBigAdjustPoint = false;
    int PropertyMark = 0;
    int ShootSurplusPoint = 0;
    BubbleScoreSprite* scoreSprite = nullptr;  // retained
};
