#pragma once
// Pieces the pause dialog, the exit question and the result dialog share:
// frames chosen by the player's language, buttons that survive missing art,
// and holding the level clock while a question is open over the level.
#include <functional>
#include <string>

#include "engine/Types.h"

namespace eng {
class Node;
class Ref;
class Scale9Sprite;
class Sprite;
}  // namespace eng
class CCBaseDialog;
class MyMenuItemSprite;

namespace inlevel {

// The sprite-frame name for the player's language: in English a picture with
// words is looked up with "_en" ("exitDialog_info_cn.png" -> "exitDialog_info_en.png",
// "pauseDialog_exit1.png" -> "pauseDialog_exit1_en.png"); the given name when
// the table is Chinese or the English picture is not in the cache.
std::string LocalFrame(const std::string& frame);
// A sprite of the (localised) frame; null with a log line naming `who`.
eng::Sprite* FrameSprite(const std::string& frame, const char* who);
// A button of two (localised) frames, scaled by s, placed at `where` and
// tagged; null with a log line when either frame is missing.
MyMenuItemSprite* Button(const std::string& normal, const std::string& selected, int tag, const eng::Vec2& where,
                         std::function<void(eng::Ref*)> callback, const char* who);
// A nine-slice panel of `frame` at `size`, its slices cut on whole pixels (a
// trimmed frame's thirds are fractional and show seams when stretched); null
// with a log line when the frame is missing.
eng::Scale9Sprite* Panel(const std::string& frame, const eng::Size& size, const char* who);
// Shows `frame` (localised) on `sprite`; false with a log line when it is missing.
bool SetFrame(eng::Sprite* sprite, const std::string& frame, const char* who);

// The level's countdown stops while the pause dialog or the exit question is
// open over the level, and runs again once neither is. `leaving` is a dialog
// on its way out (still attached while it leaves).
void UpdateLevelClockHold(const CCBaseDialog* leaving);

}  // namespace inlevel
