#pragma once
// The lessons of the first levels and of each prop's first use. A lesson
// darkens the game screen, cuts bright holes around what it explains, has the
// cat say a line in its speech bubble and points with bouncing arrows; a tap
// dismisses it. Prop lessons also hand out free units of the prop.
//
// The play controller starts a lesson (InitData), the game screen forwards
// its touches while IsTeaching, and the game shows the second screens of
// lessons 1 and 2 when their moment comes (InitShowTeach1/InitShowTeach2).
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Layer;
class Node;
class RenderTexture;
}  // namespace eng

class TeachUtil : public eng::Ref {
public:
    static constexpr const char* kSheet = "game/teach.plist";
    static constexpr const char* kTexture = "game/teach.png";
    static constexpr int kLessonZOrder = 10;

    static TeachUtil* sharedTeachUtil();
    // Tests: back to the first-use state (the lesson layer is dropped too).
    static void ResetForTest();

    // Starts lesson `teachId` on `layer` (the game layer): loads the lesson
    // sheet and shows its first screen. Below 1 nothing happens.
    void InitData(int teachId, eng::Node* layer);
    // Sets how many screens the lesson has and shows its first one.
    void InitShowTeach();

    // A touch began while a lesson is up. True lets the touch go on to play
    // (lesson 2's first screen); false claims it for the lesson.
    bool SetOnTouchBegan();
    // That touch ended: dismisses the screen and goes on with the lesson.
    void SetOnTouchEnded();
    // No lesson any more, nothing of it left on screen; the lesson's later
    // screens are not shown (the level they belong to is gone).
    void ResetUI();
    // The game screen is closing: ResetUI, remembering the prop the running
    // lesson lent, which the exit notice takes back (TakeBackLentProp) when
    // the player gave the level up.
    void LeaveLevel();
    void TakeBackLentProp();

    // Screens of lessons 1 and 2; also their second screens, shown when the
    // game reaches the moment. Nothing when the lesson has no screen left.
    void InitShowTeach1();
    void InitShowTeach2();

    // Prop lessons: arrow and hole over the prop's button, the prop's line,
    // and free units (2 the first time, 1 later).
    void InitShowTeachProperty(int pid);
    void InitShowTeachPropertyLX();   // prop 4, the long aiming line
    void InitShowTeachPropertyBHZ();  // prop 8, the container covers

    // Bubble lessons.
    void InitShowTeachStoneBubble();
    void InitShowTeachIceBubble();
    void InitShowTeachDensefogBubble();
    void InitShowTeachCurseBubble();
    void InitShowTeachVenomBubble();
    void InitShowTeachDeductionBubble();
    void InitShowTeachBlastBubble();

    // Drawing steps: the darkness, a hole in the shape of sprite frame
    // `frame` at screen point `point`, the cat saying `text`.
    void ShowMengLayer();
    void ShowHighlightRect(const std::string& frame, const eng::Vec2& point);
    void ShowHighlightRect(const std::string& frame, const eng::Vec2& point, float scale);
    void ShowNoticeInfo(const std::string& text);

    bool getIsTeaching() const { return isTeaching_; }
    // Inside SetOnTouchEnded: what happens now is the lesson's doing.
    bool getIsDismissing() const { return dismissing_; }
    void setIsTeaching(bool v) { isTeaching_ = v; }
    int getTouchPropertyID() const { return touchPropertyID_; }
    void setTouchPropertyID(int v) { touchPropertyID_ = v; }
    bool getIsTouchProperty() const { return isTouchProperty_; }
    void setIsTouchProperty(bool v) { isTouchProperty_ = v; }

    int getTeachId() const { return teachId_; }
    // The prop whose free units the lesson on screen handed out (0 for none).
    int getLentProp() const { return lentProp_; }
    int getScreensLeft() const { return screensLeft_; }
    eng::Layer* getTeachLayer() const { return teachLayer_; }
    eng::RenderTexture* getMengLayer() const { return mengLayer_; }

private:
    TeachUtil() = default;
    ~TeachUtil() override;
    void ClearLayer();
    void UnloadSheet();
    void FreeUnits(int pid);
    void ShowArrow(const eng::Vec2& point);
    // Arrow and hole over prop `pid`'s button in the bar (at `fallback` when
    // the bar does not show it).
    void ShowPropButton(int pid, const eng::Vec2& fallback);
    // The bar's page (1 the first) that holds prop `pid`.
    int PageOf(int pid) const;
    void RefreshUnlessTapped(int pid);
    void ShowPage(int page);
    // A bubble lesson lighting the board's rows down to row 9.
    void ShowBoardBandLesson(const char* textKey);

    eng::Layer* teachLayer_ = nullptr;      // retained; lives on the game layer
    eng::RenderTexture* mengLayer_ = nullptr;  // the current screen's darkness (child of teachLayer_)
    int teachId_ = 0;
    int screensLeft_ = 0;
    bool isTeaching_ = false;
    bool dismissing_ = false;
    int touchPropertyID_ = 0;
    bool isTouchProperty_ = false;
    int lentProp_ = 0;
    int pendingTakeBack_ = 0;
};
