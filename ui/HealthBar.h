#pragma once
// The lives bar's nodes across the top of the level map: lives with the heart
// and the buy button, the countdown to the next life, stars, coins and
// diamonds. HealthUtil keeps the numbers; the bar redraws whenever they change.
#include <functional>

#include "engine/Ref.h"

namespace eng {
class LabelBMFont;
class Node;
class Sprite;
}  // namespace eng
class HealthHeartSprite;
class MyMenu;
class MyMenuItemSprite;
struct HealthBarState;

class HealthBar {
public:
    static HealthBar* instance();
    static void ResetForTest();

    // Builds the bar's nodes on the first call and adds them to `layer` on
    // every call; the buy button calls `handler` with itself (tag 0), the
    // diamond counter with its own button (tag 1).
    void InitData(eng::Node* layer, std::function<void(eng::Ref*)> handler);

    HealthHeartSprite* getHeart() const { return heart_.get(); }
    eng::LabelBMFont* getLivesLabel() const { return lives_.get(); }
    eng::LabelBMFont* getCountdownLabel() const { return countdown_.get(); }
    eng::LabelBMFont* getStarsLabel() const { return stars_.get(); }
    eng::LabelBMFont* getCoinsLabel() const { return coins_.get(); }
    eng::LabelBMFont* getDiamondsLabel() const { return diamonds_.get(); }
    MyMenuItemSprite* getBuyButton() const { return buy_.get(); }
    // Over the diamond counter (tag 1).
    MyMenuItemSprite* getDiamondsButton() const { return diamondsButton_.get(); }

private:
    HealthBar() = default;
    void Build();
    void Show(const HealthBarState& state);

    std::function<void(eng::Ref*)> handler_;
    eng::RefPtr<MyMenu> menu_;
    eng::RefPtr<eng::Sprite> top_, livesBg_, starsBg_, coinsBg_, diamondsBg_, diamondIcon_;
    eng::RefPtr<MyMenuItemSprite> buy_, diamondsButton_;
    eng::RefPtr<HealthHeartSprite> heart_;
    eng::RefPtr<eng::LabelBMFont> lives_, countdown_, stars_, coins_, diamonds_;
    bool built_ = false;
};
