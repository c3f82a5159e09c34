/*
 * Extends the normal bubble with a mark sprite, a score sign of minus one and its own hide and
 * fall steps.
 */
#include "bubbles/DeductionBubble.h"

#include "bubbles/BubbleAnim.h"

DeductionBubble::DeductionBubble() {
    bubbleType = BubbleType::None;
    ScorePlusMinus = -1;
}

DeductionBubble* DeductionBubble::create() { return Created(new DeductionBubble(), nullptr); }

bool DeductionBubble::SetBubbleColor(BubbleColor color) {
    if (!NormalBubble::SetBubbleColor(color)) return false;
    // Added only after the colour is accepted, so a refused bubble carries no mark.
    AddCentredChild(this, "deduction.png");
    return true;
}

void DeductionBubble::HideWasChoiecd(float delay) {
    // Unlike the normal bubble it does not look at IsSelect.
    IsSelect = false;
    BaseBubble::HideWasChoiecd(delay);
}

void DeductionBubble::BubbleFall() { FallFromPage(); }
