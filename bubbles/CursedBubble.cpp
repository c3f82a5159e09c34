/*
 * Plays a short burst overlay when the bubble is hit, then passes the curse to the board.
 * BubbleHited raises the board's cursing flag, and StartCursed follows once the overlay has
 * finished, or at once if there is none. Overlay and shield sprites are made on first use and
 * afterwards only shown or hidden.
 */
#include "bubbles/CursedBubble.h"

#include "board/BaseDataBoard.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"

CursedBubble::CursedBubble() = default;

CursedBubble* CursedBubble::create() {
    CursedBubble* b = Created(new CursedBubble(), "bubble_curse.png");
    if (b) b->bubbleType = BubbleType::Cursed;
    return b;
}

void CursedBubble::BubbleHited(int& count) {
    (void)count;
    // The end of the turn waits for the curse (set before it can start, which
    // is at once when the burst overlay cannot be shown).
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    // With the shield in use the flag is left alone, but StartCursed still runs and calls
    // CurseBubble.
    if (!board->getIsUsedShieldProperty()) board->setIsCurseing(true);
    if (!curseSprite) curseSprite = AddCentredChild(this, "bubble_curse_burst.png");
    if (curseSprite) {
        curseSprite->setVisible(true);
        curseSprite->runAction(eng::FadeTo::create(0.3f, 200));
        // Scaling runs alongside the fade, both for 0.3 seconds; the sequence then hides the
        // overlay before the curse starts.
        curseSprite->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 2.0f),
                                                     eng::CallFunc::create([this] { HideCurseSprite(); }),
                                                     eng::CallFunc::create([this] { StartCursed(); })));
    } else {
        StartCursed();
    }
}

void CursedBubble::StartCursed() { BaseDataBoard::sharedBaseDataBoard()->CurseBubble(); }

void CursedBubble::HideCurseSprite() {
    if (curseSprite) curseSprite->setVisible(false);
}

void CursedBubble::BubbleFall() { FallFromPage(); }

void CursedBubble::ShowShield() {
    if (!shieldSprite) shieldSprite = AddCentredChild(this, "bubble_shield.png");
    if (shieldSprite) shieldSprite->setVisible(true);
}

void CursedBubble::DispelShield() {
    if (shieldSprite) shieldSprite->setVisible(false);
}
