#pragma once
// A bumper in the field below the board. Falling bubbles that strike it gain
// its points (25, 100, 200 for levels 1 to 3). It comes in after a burst, goes
// up a level after further bursts and leaves after misses.
#include "engine/Sprite.h"

class b2Body;

class BumperSprite : public eng::Sprite {
public:
    static constexpr int kSlotCount = 6;
    static constexpr int kTag = 2;
    // Slot 2 sits on the cat's paws, by the waiting bubble.
    static constexpr int kSlotByTheCat = 2;
    static constexpr unsigned char kByTheCatOpacity = 150;

    static BumperSprite* create(int index);
    bool InitData(int index);

    void EnterGamePage();
    void ExitGamePage();
    // A falling bubble struck it: reacts and returns the points of its level.
    int Hited();
    void CreateSprite();
    void ShowAnim();
    void SetStatuesAndChangeSprite(int level);
    void SetStatuesAndChangeSpriteNoAnim(int level);
    void MoveAndChange();
    // Ends whatever move is under way at once: a bumper coming in or hopping
    // is at home with its body, one going out is gone.
    void SettleNow();
    // Moves the body onto the sprite (physics units, with the sprite's rotation).
    void CreateBody();
    void HideUI();

    // Where the bumper is in its coming and going. Its body is at the slot
    // exactly while it is In; otherwise it waits off screen.
    enum class Phase { Out, Entering, In, Leaving };
    Phase getPhase() const { return phase_; }

    virtual int getStatues() const { return statues_; }
    virtual void setStatues(int level) { statues_ = level; }
    b2Body* getBody() const { return body_; }
    int getIndex() const { return index_; }
    const eng::Vec2& getHome() const { return home_; }
    eng::Sprite* getFaceSprite() const { return faceSprite_; }

    // Design position of slot `index` (0 to 5).
    static eng::Vec2 SlotPoint(int index);
    // Points per hit at `level`; 0 for a level outside 1 to 3.
    static int PointsForLevel(int level);

private:
    void MoveBodyAway();
    // The end of a coming in: at home, the body takes its place.
    void Settle();
    // The moves of coming, going and the level-up hop share one tag, apart
    // from the breathing, so that one never stops the other.
    void RunMove(eng::Action* move);

    Phase phase_ = Phase::Out;
    int statues_ = 1;
    b2Body* body_ = nullptr;
    int index_ = 0;
    eng::Vec2 home_;
    eng::Sprite* faceSprite_ = nullptr;
};
