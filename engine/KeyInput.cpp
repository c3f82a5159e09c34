#include "engine/KeyInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Touch.h"

namespace eng {
namespace {

// Returns a reference to the stored pointer so that SetFocus can replace it. While not null, the
// pointer owns one retain on the item.
MenuItem*& Focused() {
    static MenuItem* item = nullptr;
    return item;
}

// The node's own visible flag stays set when a parent is hidden, so the whole chain up to the root
// is checked.
bool ShownInTree(const Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The result of one search. The pointers are not retained, so it is built for each event and must
// not be stored.
struct Scope {
    KeyTarget* owner = nullptr;  // gets the key first
    std::vector<Node*> roots;    // the focus ring's ground
};

// Takes the first shown target as owner and collects roots until a modal one. For menu A, menu B,
// dialog, menu C in touch order, A is the owner and the roots are A and B. With the dialog first,
// it is both owner and only root, and C is not reached. Without a director the scope is empty.
Scope FindScope() {
    Scope scope;
    Director* director = Director::getInstanceIfCreated();
    if (!director) return scope;
    for (TouchDelegate* d : director->getTouchDispatcher()->getDelegatesInOrder()) {
        auto* target = dynamic_cast<KeyTarget*>(d);
        auto* node = dynamic_cast<Node*>(d);
        // Visibility is tested before modality, so a hidden dialog does not end the search.
        if (!target || !ShownInTree(node)) continue;
        if (target->isKeyModal()) {
            // Buttons already gathered are above the dialog in touch order and
            // still take touches, but the ring stays inside the dialog.
            if (!scope.owner) {
                scope.owner = target;
                scope.roots.push_back(node);
            }
            break;
        }
        if (!scope.owner) scope.owner = target;
        scope.roots.push_back(node);
    }
    return scope;
}

// Walks depth first below a node that FindScope has already found shown. A hidden child cuts off
// its whole subtree, and a disabled or empty button is left out together with its children.
void Gather(Node* node, std::vector<MenuItem*>& out) {
    for (Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (auto* item = dynamic_cast<MenuItem*>(child)) {
            if (item->isEnabled() && item->getContentSize().width > 0 && item->getContentSize().height > 0)
                out.push_back(item);
            continue;  // buttons inside buttons are one button
        }
        Gather(child, out);
    }
}

// The minimum and absolute values keep the size positive for a mirrored button: corners at x 100
// and 40 give origin 40 and width 60.
Rect WorldBox(const MenuItem* item) {
    const Size s = item->getContentSize();
    const Vec2 a = item->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = item->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Vec2 Centre(const Rect& r) { return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }

// The ring is found by its tag, so no separate pointer to it needs to be kept.
void RemoveRing(MenuItem* item) {
    if (!item) return;
    if (Node* ring = item->getChildByTag(KeyRouter::kFocusRingTag)) item->removeChild(ring, true);
}

// Rings of four bars around the button: a broad bright one between two dark
// ones, so the ring reads at a glance on light panels and dark maps alike. A
// child of the button: it moves, scales and disappears with it.
void AddRing(MenuItem* item) {
    const Size s = item->getContentSize();
    const float scale = std::max(0.01f, std::fabs(item->getScale()));
    Node* ring = Node::create();
    struct Band {
        float width;
        Color4B colour;
    };
    // From the inside out, in window pixels.
    const Band bands[3] = {{2, Color4B(120, 40, 0, 255)}, {5, Color4B(255, 226, 40, 255)}, {3, Color4B(120, 40, 0, 255)}};
    float inset = 2.0f / scale;
    for (const Band& band : bands) {
        const float t = band.width / scale;
        const float x0 = -inset - t, y0 = -inset - t, w = s.width + 2 * (inset + t), h = s.height + 2 * (inset + t);
        const Rect bars[4] = {Rect(x0, y0, w, t), Rect(x0, y0 + h - t, w, t), Rect(x0, y0 + t, t, h - 2 * t),
                              Rect(x0 + w - t, y0 + t, t, h - 2 * t)};
        for (const Rect& r : bars) {
            LayerColor* bar = LayerColor::create(band.colour, r.size.width, r.size.height);
            bar->setPosition(r.origin);
            ring->addChild(bar);
        }
        inset += t;
    }
    item->addChild(ring, std::numeric_limits<int>::max(), KeyRouter::kFocusRingTag);
}

void SetFocus(MenuItem* item) {
    MenuItem*& focused = Focused();
    // Without this, focusing the same item again would rebuild its ring for nothing.
    if (focused == item) return;
    if (focused) {
        // The ring goes first, because the release may destroy the button.
        RemoveRing(focused);
        focused->release();
    }
    focused = item;
    if (item) {
        // Keeps the pointer valid even if the button is removed from its menu while focused.
        item->retain();
        AddRing(item);
    }
}

// The nearest button in the pressed direction: of those within 45 degrees of
// it the closest; only when there is none, the best of those further aside.
MenuItem* Neighbour(const std::vector<MenuItem*>& items, MenuItem* from, Key key) {
    const Vec2 c = Centre(WorldBox(from));
    MenuItem* best = nullptr;
    bool bestInCone = false;
    float bestScore = std::numeric_limits<float>::max();
    for (MenuItem* item : items) {
        if (item == from) continue;
        const Vec2 d = Centre(WorldBox(item)) - c;
        float along = 0, across = 0;
        switch (key) {
            case Key::Left: along = -d.x; across = d.y; break;
            case Key::Right: along = d.x; across = d.y; break;
            case Key::Up: along = d.y; across = d.x; break;
            case Key::Down: along = -d.y; across = d.x; break;
            default: return nullptr;
        }
        if (along < 1.0f) continue;
        const bool inCone = std::fabs(across) <= along;
        const float score = inCone ? std::sqrt(along * along + across * across) : along + 2.0f * std::fabs(across);
        if ((inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            bestScore = score;
            bestInCone = inCone;
            best = item;
        }
    }
    return best;
}

// The button a first arrow press lands on: the one marked as most wanted,
// else the one nearest the screen centre.
MenuItem* FirstFocus(const std::vector<MenuItem*>& items) {
    for (MenuItem* item : items)
        if (item->isFocusPreferred()) return item;
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 mid(win.width / 2, win.height / 2);
    MenuItem* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (MenuItem* item : items) {
        const Vec2 d = Centre(WorldBox(item)) - mid;
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = item;
        }
    }
    return best;
}

std::vector<MenuItem*> Candidates(const Scope& scope) {
    std::vector<MenuItem*> items;
    for (Node* root : scope.roots) Gather(root, items);
    // A button on screen but outside the window (a map scrolled away) cannot be pressed.
    const Size win = Director::getInstance()->getWinSize();
    std::vector<MenuItem*> onScreen;
    for (MenuItem* item : items) {
        const Vec2 c = Centre(WorldBox(item));
        // Only the centre counts, edges included, so a button partly off screen can still be
        // reached.
        if (c.x >= 0 && c.y >= 0 && c.x <= win.width && c.y <= win.height) onScreen.push_back(item);
    }
    return onScreen;
}

}  // namespace

std::vector<MenuItem*> KeyRouter::focusCandidates() { return Candidates(FindScope()); }

MenuItem* KeyRouter::getFocusedItem() { return Focused(); }

// Also gives up the reference held on the item.
void KeyRouter::clearFocus() { SetFocus(nullptr); }

void KeyRouter::keyDown(Key key, unsigned modifiers) {
    const Scope scope = FindScope();
    if (scope.owner && scope.owner->onKeyDown(key, modifiers)) return;
    const std::vector<MenuItem*> items = Candidates(scope);
    MenuItem* focused = Focused();
    const bool focusUsable = focused && ShownInTree(focused) && focused->isEnabled() &&
                             std::find(items.begin(), items.end(), focused) != items.end();
    if (!focusUsable) SetFocus(nullptr);
    switch (key) {
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            if (!focusUsable) {
                SetFocus(FirstFocus(items));
            } else if (MenuItem* next = Neighbour(items, focused, key)) {
                SetFocus(next);
            }
            break;
        case Key::Confirm:
        case Key::Fire:
            if (!focusUsable) {
                // Before any arrow: Enter takes the button most wanted, if the screen has one.
                focused = FirstFocus(items);
                if (!focused || !focused->isFocusPreferred()) break;
                SetFocus(focused);
            }
            {
                // Pressed and let go, as a finger would, so the button shows its press.
                focused->retain();
                focused->selected();
                focused->unselected();
                focused->activate();
                focused->release();
            }
            break;
        default:
            break;
    }
}

void KeyRouter::keyUp(Key key) {
    // The owner is looked up again, so a release can reach a different target than the press did
    // if the screen changed in between.
    const Scope scope = FindScope();
    if (scope.owner) scope.owner->onKeyUp(key);
}

void KeyRouter::aimAxis(float value) {
    const Scope scope = FindScope();
    if (scope.owner) scope.owner->onAimAxis(value);
}

}  // namespace eng
