#pragma once
// The animated title over the start logo: the cat bobbing under the game's
// name, with twinkling lights. The name is drawn in the player's language.
#include "ui/BaseLayer.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

class StartLayerInfoLayer : public BaseLayer {
public:
    static StartLayerInfoLayer* create();
    bool init() override;
    void CreateUI();
    // Starts the cat's bobbing and the two lights beside it (nothing without the
    // cat). A second call starts the bob again from the cat's place, adding nothing.
    void ShowAnim();
    // Stops everything, drops the children and leaves the parent.
    void HideUI();
    // A light on `parent` at `point`, breathing between scales a and b and turning.
    static eng::Sprite* CreateLight(eng::Node* parent, const eng::Vec2& point, float a, float b);

    // The title frame for a language: "startLayer_info_en.png" for "en",
    // "startLayer_info_cn.png" otherwise.
    static const char* TitleFrameFor(const std::string& lang);

    eng::Sprite* getCat() const { return cat_; }
    eng::Sprite* getTitle() const { return title_; }

private:
    eng::Sprite* cat_ = nullptr;    // children of this layer
    eng::Sprite* title_ = nullptr;
    eng::Vec2 catHome_;
    bool animated_ = false;
};
