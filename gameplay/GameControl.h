#pragma once
// Aiming and firing from the touches the game screen hands over: the cannon
// turns towards the finger within 70 degrees of vertical, the dotted line shows
// the path, and lifting the finger fires towards the last valid aim.
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng { struct Touch; }
class GameView;
class Util;

class GameControl : public eng::Ref {
public:
    static constexpr float kConeLimit = 70.0f;
    static constexpr float kTopBarY = 890.0f;       // design y above which touches belong to the top bar
    static constexpr float kMinHorizontalMove = 2.0f;

    static GameControl* sharedGameControl();
    // Tests: back to the first-use state.
    static void ResetForTest();

    bool ccTouchBegan(eng::Touch* touch, void* event = nullptr);
    void ccTouchMoved(eng::Touch* touch, void* event = nullptr);
    void ccTouchEnded(eng::Touch* touch, void* event = nullptr);
    // The finger's aim is dropped without a shot (a dialog came over the
    // level while it was down): the line goes, nothing is fired.
    void CancelAim();

    // The turn lock. While a level is on screen it is a view of the level's
    // life cycle (open in its Aiming phase only), and closing or opening it
    // moves the life cycle; without a screen (the bot) it is the flag itself.
    virtual bool getIsCouldClick() const;
    virtual void setIsCouldClick(bool v);
    bool getAimValid() const { return aimValid_; }
    const eng::Vec2& getTouchPoint() const { return touchPoint_; }
    bool getTouchActive() const { return touchActive_; }

    // Keys and pads aim by angle instead of by point: the cannon turns to
    // `angle` (kept inside the cone) and the dotted line follows, as a drag
    // there would. False while a turn is not open.
    bool KeyAim(float angle);
    bool KeyTurn(float degrees) { return KeyAim(keyAngle_ + degrees); }
    // Fires along the aim taken (by key or finger); false when no shot left.
    bool KeyFire();
    float getKeyAngle() const { return keyAngle_; }

    // Angle from the cannon (design 320, 200) to a screen point; 0 is up, + right.
    float AngleTo(const eng::Vec2& screenPoint) const;
    // The aim towards a screen point in thousandths of a degree: the grain a
    // shot flies on, so a recorded aim fires exactly the recorded shot.
    int AimMillidegrees(const eng::Vec2& screenPoint) const;
    // A screen point well up the screen along that aim; its own aim is the same.
    eng::Vec2 AimPoint(int millidegrees) const;
    // A recorded shot, fired as a finger lifted on that aim would fire it:
    // false (nothing happens) unless a turn is open and the aim is in the cone.
    bool FireRecordedShot(int millidegrees);
    // Elevation above the horizontal handed to the shot for aiming angle a.
    static float ElevationFor(float angle);

private:
    GameControl();
    // Cannon at the limit, warning up, line hidden, remembered aim straight up.
    void AimStraightUp();
    GameView* gameView_ = nullptr;
    Util* util_ = nullptr;
    bool isCouldClick_ = true;
    bool aimValid_ = false;
    eng::Vec2 touchPoint_;
    bool touchActive_ = false;
    float keyAngle_ = 0;
};
