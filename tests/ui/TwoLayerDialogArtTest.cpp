// The framed panel of the start and result dialogs with the game's generated
// art: the panel pieces find their pictures (their sheet is loaded on demand)
// and sit where the panel's own coordinates put them; a screenshot is kept.
#include <gtest/gtest.h>

#include <string>

#include "board/Util.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "tests/gameplay/GameArtFixture.h"
#include "ui/BaseLayer.h"
#include "ui/TwoLayerDialog.h"

namespace {

// Builds a bare TwoLayerDialog with the game's art, shows it on a BaseLayer and walks the children
// of its content layer to compare their places with GetCCPoint. The class adds only a way to
// create the dialog, so what is measured is the shared panel. Pieces are told apart by type and z
// order, and counted so that an absent one fails too.
class PanelDialog : public TwoLayerDialog {
public:
    static PanelDialog* create() { return eng::CreateWithInit<PanelDialog>(); }
};

class TwoLayerDialogArtTest : public testsupport::GameArtFixture {};

TEST_F(TwoLayerDialogArtTest, ThePanelIsDrawnFromItsSheetAndLaidOutOnThePanelGrid) {
    BaseLayer* map = BaseLayer::create();
    scene()->addChild(map);
    PanelDialog* dialog = PanelDialog::create();
    ASSERT_NE(dialog, nullptr);
    for (const char* frame : {"dialogBackground.png", "dialog_title_bg.png", "dialog_left_sun.png"})
        EXPECT_FALSE(Logged(frame)) << frame << " was reported missing";
    dialog->getTitleLabel()->setString("12");
    dialog->Show(map);
    StepFrames(30);

    Util* u = Util::sharedUtil();
    const float sy = u->getScaleY();
    eng::Layer* content = dialog->getContentLayer();
    int panels = 0, suns = 0, plates = 0;
    for (eng::Node* n : content->getChildren()) {
        if (auto* panel = dynamic_cast<eng::Scale9Sprite*>(n)) {
            ++panels;
            EXPECT_EQ(panel->getZOrder(), 2);
            EXPECT_EQ(panel->getContentSize().width, TwoLayerDialog::kPanelWidth);
            EXPECT_EQ(panel->getContentSize().height, TwoLayerDialog::kPanelHeight);
            EXPECT_EQ(panel->getPosition(), dialog->GetCCPoint(320, 317 + 90 * sy));
        } else if (auto* s = dynamic_cast<eng::Sprite*>(n)) {
            if (s->getZOrder() == 3) {
                ++suns;
                // On the ribbon's ends, below the lives and diamond counters (their bar ends 55 points down).
                EXPECT_FLOAT_EQ(s->getPositionY(), dialog->GetCCPoint(0, 600 + 90 * sy).y);
                EXPECT_LT(s->boundingBox().getMaxY(), 960 * sy - 55 * u->getScale());
            } else {
                ++plates;
                EXPECT_EQ(s->getPosition(), dialog->GetCCPoint(320, 615 + 90 * sy));
            }
        }
    }
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(suns, 2);
    EXPECT_EQ(plates, 1);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/review_two_layer_dialog.png"));
}

}  // namespace
