#pragma once
// The door the rest of the game uses to reach the props bar at the bottom of
// the game screen: the game screen builds it at each level start and feeds it
// the touches, the diamond offer and the lessons refresh it and turn its pages.
#include "engine/Ref.h"

namespace eng {
class Layer;
struct Touch;
}  // namespace eng
class GamePropertySprite;

class PropertyUtil : public eng::Ref {
public:
    static PropertyUtil* instance();
    // Tests: drop the bar and the singleton; the next call starts from first use.
    static void ResetForTest();
    ~PropertyUtil() override;

    // Builds the bar afresh for the level about to be played and slides it in
    // at the bottom of `layer` (the bar is made on the first call and kept).
    void InitData(eng::Layer* layer);

    // Touches of the game screen. Began answers whether the bar claims the
    // touch (it began on the bar's cells); moved and ended follow a claimed touch.
    bool SetTouchBegan(eng::Touch* touch);
    void SetTouchMoved(eng::Touch* touch);
    void SetTouchEnded(eng::Touch* touch);

    // Reloads the bar now: counts and locks from the save.
    void UpdateProperty();
    // For props 4 to 13: reloads the bar and uses that prop at once when its
    // cell is rebuilt (a prop just bought, a lesson's prop). Other ids: nothing.
    void UpdateProperty(int id);
    // Reloads the bar on the next frame.
    void UpdateAllProperty();
    // Turns the bar to page n (1 the first; 0 and below count as 1), at once.
    void ShowPropertyIndex(int n);

    // The bar, or null before the first InitData.
    GamePropertySprite* getPropertySprite() const { return bar_; }

private:
    PropertyUtil() = default;
    GamePropertySprite* bar_ = nullptr;  // retained
};
