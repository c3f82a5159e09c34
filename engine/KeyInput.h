#pragma once
// Keyboard and game-pad input in the game's own terms. The backends turn
// keys and pad buttons into these; KeyRouter hands them to the screen on top.
//
// The screen on top is found the way a touch would be: the touch handlers in
// dispatch order, the first one shown that is a KeyTarget. A modal target (a
// dialog, the game screen) takes every key and confines the focus ring to its
// own buttons; a plain menu (the map's) lets the focus ring roam over the
// buttons of every shown menu down to the next modal one.
#include <vector>

namespace eng {

class MenuItem;
class Node;
class Director;

enum class Key { Left, Right, Up, Down, Confirm, Fire, Swap, Pause };

// Modifier bits passed with a key.
enum KeyModifier : unsigned { kKeyFine = 1u };

class KeyTarget {
public:
    virtual ~KeyTarget() = default;
    // True when this target and everything under it in touch order is off
    // limits to the focus ring (dialogs).
    virtual bool isKeyModal() const { return false; }
    // Offered first; true when taken (the focus ring does not see it).
    virtual bool onKeyDown(Key, unsigned /*modifiers*/) { return false; }
    virtual void onKeyUp(Key) {}
    // The pad's aiming stick, -1 (full left) to 1 (full right), 0 at rest.
    virtual void onAimAxis(float) {}
};

class KeyRouter {
public:
    static void keyDown(Key key, unsigned modifiers = 0);
    static void keyUp(Key key);
    static void aimAxis(float value);

    // The item the focus ring is on, or null (tests).
    static MenuItem* getFocusedItem();
    // Drops the ring (a touch or click came in: the pointer is in charge).
    static void clearFocus();
    // The enabled, visible buttons the ring may visit now, in touch order.
    static std::vector<MenuItem*> focusCandidates();

    static constexpr int kFocusRingTag = 0x6f6375;
};

}  // namespace eng
