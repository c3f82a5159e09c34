#pragma once
// The game's own actions in one include.
#include "ui/CCShake.h"
#include "ui/MyScaleTo.h"
