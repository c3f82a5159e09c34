/*
 * Supplies the building blocks of the information dialogs: localised frame names, sprites, panels,
 * buttons, panel coordinates and number texts. The functions share no state of their own and lean
 * on the sprite frame cache, so a sheet has to be loaded, for instance with EnsureSheet, before
 * its frames are asked for. FrameSprite, Panel and Button use the name exactly as given; a caller
 * that wants the English picture passes it through LocalFrame first.
 */
#include "ui/InfoDialogParts.h"

#include "board/Util.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "media/DataModel.h"

namespace infodialog {

std::string LocalFrame(const std::string& frameName) {
    if (DataModel::GetLanguage() != "en") return frameName;
    const std::string::size_type dot = frameName.rfind(".png");
    if (dot == std::string::npos) return frameName;
    std::string english = frameName.substr(0, dot) + "_en.png";
    return eng::SpriteFrameCache::getInstance()->hasSpriteFrame(english) ? english : frameName;
}

eng::Sprite* FrameSprite(const std::string& frameName) {
    return eng::Sprite::createWithSpriteFrameName(frameName);
}

eng::Scale9Sprite* Panel(const std::string& frameName, float width, float height) {
    eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrameName(frameName);
    if (panel) panel->setPreferredSize(eng::Size(width, height));
    return panel;
}

MyMenuItemSprite* Button(const std::string& normal, const std::string& pressed, const std::string& disabled,
                         float scale, MyMenuItemSprite::Callback callback) {
    eng::Sprite* n = FrameSprite(normal);
    if (!n) {
        eng::Log("dialog button: no frame %s, the button is left out", normal.c_str());
        return nullptr;
    }
    // An empty name means the look is not wanted, so no lookup is made for it; the item is then
    // created with null for that state.
    eng::Sprite* p = pressed.empty() ? nullptr : FrameSprite(pressed);
    eng::Sprite* d = disabled.empty() ? nullptr : FrameSprite(disabled);
    MyMenuItemSprite* item = MyMenuItemSprite::create(n, p, d, std::move(callback));
    if (item) item->SetScale(scale);
    return item;
}

eng::Vec2 PanelPoint(float panelHeight, float x, float y) {
    const Util* u = Util::sharedUtil();
    const float s = u->getScale();
    // The screen's centre, less half the panel, plus the point, all but the centre scaled by s.
    // With sx 1, sy 1.2, s 1 and a panel 400 high, the point (320, 200) gives x = 320 - 320 + 320
    // = 320 and y = 576 - 200 + 200 = 576.
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s, 480 * u->getScaleY() - panelHeight / 2 * s + y * s);
}

// Only the first "%d" is filled: "%d of %d, 100%%" with 5 becomes "5 of %d, 100%". Any other
// percent sign, one at the very end included, is copied as it is.
std::string FillNumber(const std::string& text, int value) {
    std::string out;
    out.reserve(text.size() + 12);
    bool filled = false;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 'd' && !filled) {
                out += std::to_string(value);
                filled = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void EnsureSheet(const char* plist) { DataModel::sharedDataModel()->LoadPlist(plist); }

}  // namespace infodialog
