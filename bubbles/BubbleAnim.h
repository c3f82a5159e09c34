#pragma once
// Small shared steps of the bubble kinds' looks.
#include "engine/Action.h"
#include "engine/Sprite.h"

// A cached animation that stays on its last frame; null (with a log line) when missing.
eng::Animate* CachedAnimate(const char* name);
// A child sprite of the named frame centred on `parent`; null when the frame is unknown.
eng::Sprite* AddCentredChild(eng::Node* parent, const char* frame, int z = 0);
