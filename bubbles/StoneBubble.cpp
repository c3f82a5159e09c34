/*
 * Sets the stone's kind and frame; falling goes through FallFromPage.
 */
#include "bubbles/StoneBubble.h"

StoneBubble::StoneBubble() { bubbleType = BubbleType::Stone; }

StoneBubble* StoneBubble::create() { return Created(new StoneBubble(), "bubble_stone.png"); }

void StoneBubble::BubbleFall() { FallFromPage(); }
