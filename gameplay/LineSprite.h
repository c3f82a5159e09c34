#pragma once
// The dotted aiming line: dots placed on the traced path (the same collision
// test as the shot), with a pulse running from the cannon towards the board.
#include <vector>

#include "engine/Sprite.h"

class LineDotSprite;

class LineSprite : public eng::Sprite {
public:
    static LineSprite* create();
    ~LineSprite() override;
    // Traces from the cannon bubble towards touchPoint (screen) and shows the
    // dots; origin is the board layer's position; new dots go into batch.
    void ShowLineDot(const eng::Vec2& origin, const eng::Vec2& touchPoint, float angle, bool recolour,
                     eng::Node* batch);
    // Places the first dots on the given points (board coordinates).
    void ShowLineDot(const std::vector<eng::Vec2>& points);
    void HideLineDot();
    void ShowLineDotAnim(eng::Node* node, int index);

    const std::vector<LineDotSprite*>& getDots() const { return dots_; }
    int getVisibleCount() const { return visibleCount_; }
    bool getIsAnimating() const { return isAnimating_; }

private:
    std::vector<LineDotSprite*> dots_;  // retained
    int visibleCount_ = 0;
    bool isAnimating_ = false;
};
