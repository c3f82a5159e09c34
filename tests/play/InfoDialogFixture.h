#pragma once
// A launched game with the dialog and gift sheets in the cache and the
// profile read, for driving the help, notice and reward dialogs by touch.
#include <string>

#include "engine/Node.h"
#include "tests/play/PlayFixture.h"

class BaseLayer;

namespace play {

class InfoDialogFixture : public PlayFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Relaunches with the string table of `lang` ("zh" or "en").
    void UseLanguage(const std::string& lang);

    // The screen point of a node's centre.
    static eng::Vec2 CentreOf(const eng::Node* node);
    void TapNode(const eng::Node* node) {
        const eng::Vec2 p = CentreOf(node);
        Tap(p.x, p.y);
    }
    // The slide-in (0.4 s) and the buttons' pop-in (0.4 s), with a margin.
    void WaitShown() { StepFrames(60); }
    void Screenshot(const std::string& name);

    // The first child of `layer` of type T, or null.
    template <class T>
    static T* ChildOf(const eng::Node* layer) {
        for (eng::Node* child : layer->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    float StoredCoins() const;
    int StoredStreak() const;
};

}  // namespace play
