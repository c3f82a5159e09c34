#pragma once
// Pieces the help, notice and reward dialogs are built from: frames looked up
// for the chosen language, sprites and buttons that tolerate a missing frame
// (a log line and no node, never a crash), and texts filled with a number.
#include <string>

#include "engine/Types.h"
#include "ui/MyMenuItemSprite.h"

namespace eng {
class Scale9Sprite;
class Sprite;
}  // namespace eng

namespace infodialog {

// "title.png" becomes "title_en.png" when the English texts are chosen and
// that frame is in the cache; otherwise the name as given.
std::string LocalFrame(const std::string& frameName);

// A sprite of the frame, or null (the cache logs the missing name).
eng::Sprite* FrameSprite(const std::string& frameName);

// A stretchable panel of the frame at the given size, or null.
eng::Scale9Sprite* Panel(const std::string& frameName, float width, float height);

// A button of normal / pressed (/ disabled) frames scaled to `scale`, or
// null when the normal frame is missing. A missing pressed or disabled frame
// only loses that look.
MyMenuItemSprite* Button(const std::string& normal, const std::string& pressed, const std::string& disabled,
                         float scale, MyMenuItemSprite::Callback callback);

// The point (x, y) of a 640 x `panelHeight` panel centred on the screen, in
// screen points: (320 sx - 320 s + x s, 480 sy - panelHeight/2 s + y s).
eng::Vec2 PanelPoint(float panelHeight, float x, float y);

// The text with its first "%d" replaced by `value` ("%%" reads as "%"). Texts
// come from the string table, so they are never handed to printf.
std::string FillNumber(const std::string& text, int value);

// Puts the sheet's frames into the cache unless they are there already.
void EnsureSheet(const char* plist);

}  // namespace infodialog
