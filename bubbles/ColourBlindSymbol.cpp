/*
 * Keeps a bubble's symbol child in step with its colour and the colour-blind preference. Apply
 * finds an existing symbol by its tag, so repeated calls switch or remove that child instead of
 * stacking a second one. The preference is read inside Apply, so a bubble already on screen
 * follows a changed setting once Apply runs on it again.
 */
#include "bubbles/ColourBlindSymbol.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "progress/Preferences.h"

namespace ColourBlindSymbol {

const char* FrameName(int color) {
    static const char* const kFrames[8] = {"bubble_symbol_1.png", "bubble_symbol_2.png", "bubble_symbol_3.png",
                                           "bubble_symbol_4.png", "bubble_symbol_5.png", "bubble_symbol_6.png",
                                           "bubble_symbol_7.png", "bubble_symbol_8.png"};
    return color >= 1 && color <= 8 ? kFrames[color - 1] : nullptr;
}

eng::Sprite* Find(const eng::Node* bubble) {
    // The cast gives null if the tagged child is not a sprite.
    return bubble ? dynamic_cast<eng::Sprite*>(bubble->getChildByTag(kTag)) : nullptr;
}

void Apply(eng::Node* bubble, BubbleColor color) {
    if (!bubble) return;
    const char* frame = FrameName(static_cast<int>(color));
    eng::Sprite* symbol = Find(bubble);
    if (!frame || !Preferences::sharedPreferences()->getColourBlind()) {
        if (symbol) bubble->removeChild(symbol, true);
        return;
    }
    if (symbol) {
        // Without its new frame the symbol would go on showing the shape of the old colour, so it
        // is removed.
        if (!symbol->setSpriteFrameByName(frame)) bubble->removeChild(symbol, true);
        return;
    }
    symbol = eng::Sprite::createWithSpriteFrameName(frame);
    if (!symbol) {
        // A missing frame costs the symbol, never the bubble.
        static bool told = false;
        if (!told) eng::Log("colour-blind symbols: frame %s is not loaded; bubbles show colour only", frame);
        told = true;
        return;
    }
    const eng::Size& size = bubble->getContentSize();
    symbol->setPosition(size.width / 2, size.height / 2);
    // Over the colour, under the overlays added later (ice, curse, time digits).
    bubble->addChild(symbol, 0, kTag);
}

}  // namespace ColourBlindSymbol
