// The help pages and the notice, driven by touches through the dispatcher:
// page turning and its greyed ends, the layout of every page in both
// languages, the notice's message rule and how it blocks the dialog under it.
#include <gtest/gtest.h>

#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Touch.h"
#include "media/DataModel.h"
#include "tests/play/InfoDialogFixture.h"
#include "ui/CCBaseDialog.h"
#include "ui/DialogFactory.h"
#include "ui/GameHelpDialog.h"
#include "ui/InfoDialogParts.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NoticeDialog.h"

namespace play {
namespace {

// Opens the help over the map and tells which page is shown. The notice tests go through the
// factory themselves, since they vary the parent and the message.
class InfoDialogsTest : public InfoDialogFixture {
protected:
    GameHelpDialog* OpenHelp() {
        DialogFactory::GetInstance()->ShowGameHelpDialog(map());
        WaitShown();
        // The factory returns the base type and the cast is unchecked, so the constant must stay
        // paired with this class.
        return static_cast<GameHelpDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kGameHelp));
    }
    // A page that has no layer yet counts as not shown, so a test can ask about page 2 before it
    // was ever turned to.
    static bool PageShown(GameHelpDialog* help, int page) {
        eng::Layer* layer = help->getPageLayer(page);
        return layer && layer->isVisible();
    }
};

TEST_F(InfoDialogsTest, HelpOpensOnPageOneAndTurnsNoFurtherThanPageTwo) {
    GameHelpDialog* help = OpenHelp();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->getPreviousButton(), nullptr);
    ASSERT_NE(help->getNextButton(), nullptr);
    EXPECT_EQ(help->getParent(), map());
    EXPECT_EQ(help->getCurrentPage(), 1);
    EXPECT_TRUE(PageShown(help, 1));
    EXPECT_FALSE(PageShown(help, 2));
    // The arrows are greyed at the ends and not hidden. TapNode here does not ask whether a button
    // is enabled, so the tests can press a greyed arrow and see that the page stays.
    EXPECT_FALSE(help->getPreviousButton()->isEnabled());
    EXPECT_TRUE(help->getNextButton()->isEnabled());

    // The greyed previous arrow turns nothing.
    TapNode(help->getPreviousButton());
    EXPECT_EQ(help->getCurrentPage(), 1);

    TapNode(help->getNextButton());
    EXPECT_EQ(help->getCurrentPage(), 2);
    EXPECT_TRUE(PageShown(help, 2));
    EXPECT_FALSE(PageShown(help, 1));
    EXPECT_FALSE(help->getNextButton()->isEnabled());
    EXPECT_TRUE(help->getPreviousButton()->isEnabled());
    // The tap on the greyed arrow at the last page: the page must neither go on to 3 nor wrap
    // round to 1.
    TapNode(help->getNextButton());
    EXPECT_EQ(help->getCurrentPage(), 2);
    EXPECT_TRUE(PageShown(help, 2));

    TapNode(help->getPreviousButton());
    EXPECT_EQ(help->getCurrentPage(), 1);
    EXPECT_FALSE(help->getPreviousButton()->isEnabled());
    EXPECT_TRUE(help->getNextButton()->isEnabled());

    // Left on page 2 and closed, it opens on page 1 again.
    TapNode(help->getNextButton());
    ASSERT_NE(help->getCloseButton(), nullptr);
    TapNode(help->getCloseButton());
    StepFrames(30);
    EXPECT_EQ(help->getParent(), nullptr);
    EXPECT_EQ(map()->getDialogCount(), 0);
    // The factory may hand back the same object, still on page 2 from before, so opening has to
    // reset the page and both arrows.
    help = OpenHelp();
    EXPECT_EQ(help->getCurrentPage(), 1);
    EXPECT_TRUE(PageShown(help, 1));
    EXPECT_FALSE(help->getPreviousButton()->isEnabled());
}

// Every page in both languages: the title and its lines in order, each with
// a text, none running past the inner panel or into the next line.
TEST_F(InfoDialogsTest, HelpPagesFitTheirPanelInBothLanguages) {
    for (const char* lang : {"zh", "en"}) {
        SCOPED_TRACE(lang);
        // Relaunches the game, so dialog pointers from the previous language are of no use and the
        // help is opened again.
        UseLanguage(lang);
        GameHelpDialog* help = OpenHelp();
        ASSERT_NE(help, nullptr);
        for (int page = 1; page <= GameHelpDialog::kPageCount; ++page) {
            SCOPED_TRACE(page);
            // The help opens on page 1, so only the second round has to turn.
            if (page == 2) TapNode(help->getNextButton());
            eng::Layer* layer = help->getPageLayer(page);
            ASSERT_NE(layer, nullptr);
            const auto& lines = layer->getChildren();
            // The page layer may hold nothing but labels: one title plus its lines. An added
            // picture or other child would break this count and the walk by index below.
            ASSERT_EQ(int(lines.size()), GameHelpDialog::LineCount(page) + 1);
            // The top of the 960-high screen, as the limit for the title; after that each line is
            // held against the bottom of the one before it.
            float previousBottom = 960;
            for (size_t j = 0; j < lines.size(); ++j) {
                auto* label = dynamic_cast<eng::LabelBMFont*>(lines[j]);
                ASSERT_NE(label, nullptr);
                // Child 0 is the title and child j is line j. On page 1 that gives
                // "help_page_title_1" first and then, for j = 3, "help_page_content_1_3".
                const std::string key = j == 0 ? "help_page_title_" + std::to_string(page)
                                               : "help_page_content_" + std::to_string(page) + "_" + std::to_string(j);
                const std::string expected = DataModel::sharedDataModel()->GetString(key);
                // Needed beside the comparison: if the text were missing from the table, label and
                // expected string would both be empty and still be equal.
                EXPECT_FALSE(expected.empty()) << key;
                EXPECT_EQ(label->getString(), expected);
                const eng::Vec2 top = label->convertToWorldSpace(eng::Vec2(0, label->getContentSize().height));
                // y grows upwards, so height gives the top edge and 0 the bottom. Across, the
                // limits are 320 ± 265, or 55 to 585. The lowest allowed bottom is 480 - 409.5 +
                // 60 + 6 = 136.5, six above the edge of the inner panel.
                const eng::Vec2 bottomRight = label->convertToWorldSpace(eng::Vec2(label->getContentSize().width, 0));
                EXPECT_LE(top.y, previousBottom) << key << " overlaps the line above";
                EXPECT_GE(top.x, 320 - 265) << key;
                EXPECT_LE(bottomRight.x, 320 + 265) << key;
                // The inner panel spans 60..680 of the 819-high panel centred on the screen.
                EXPECT_GE(bottomRight.y, 480 - 409.5f + 60 + 6) << key << " runs off the bottom of the panel";
                previousBottom = bottomRight.y;
            }
            Screenshot(std::string("help_page") + std::to_string(page) + "_" + lang);
        }
    }
}

// A plain dialog with one button: the start dialog a notice appears over.
class ButtonDialog : public CCBaseDialog {
public:
    static ButtonDialog* create() { return eng::CreateWithInit<ButtonDialog>(); }
    // The base must be initialised first, as the button is added to the menu it provides. Any
    // failure returns false, which the test notices by asserting the created dialog.
    bool init() override {
        if (!CCBaseDialog::init()) return false;
        button = infodialog::Button("exitDialog_sure1.png", "exitDialog_sure2.png", "", 1,
                                    [this](eng::Ref*) { ++presses; });
        if (!button) return false;
        button->setPosition(eng::Vec2(320, 100));
        AddMenuItem(button);
        return true;
    }
    // Not an owning pointer: the menu holds the button, so it is valid only while the dialog
    // lives.
    MyMenuItemSprite* button = nullptr;
    int presses = 0;
};

TEST_F(InfoDialogsTest, NoticeOverADialogBlocksItUntilClosed) {
    // Held by a reference of its own, because the test reads the press count whatever the map does
    // with the dialog.
    eng::RefPtr<ButtonDialog> lower(ButtonDialog::create());
    ASSERT_TRUE(lower);
    lower->Show(map());
    WaitShown();
    // Proves that the button answers at this point. Without it, the unchanged count under the
    // notice could simply mean that the tap missed.
    TapNode(lower->button);
    ASSERT_EQ(lower->presses, 1);

    NoticeDialog* notice =
        DialogFactory::GetInstance()->ShowNoticeDialog(lower.get(), DataModel::sharedDataModel()->GetString("coin_shortage_notice"));
    ASSERT_NE(notice, nullptr);
    WaitShown();
    EXPECT_EQ(notice->getShowParent(), lower.get());
    TapNode(lower->button);
    EXPECT_EQ(lower->presses, 1) << "the notice swallows the touch";

    // The back key takes down the notice only.
    PressBack();
    StepFrames(30);
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(lower->getParent(), map());
    // The notice was counted on the dialog it covered, not on the map. The count has to return to
    // 0 there, or the lower button would stay blocked.
    EXPECT_EQ(lower->getDialogCount(), 0);
    TapNode(lower->button);
    EXPECT_EQ(lower->presses, 2);

    // Its OK button closes it as well.
    notice = DialogFactory::GetInstance()->ShowNoticeDialog(lower.get(), "again");
    WaitShown();
    ASSERT_NE(notice->getOkButton(), nullptr);
    TapNode(notice->getOkButton());
    StepFrames(30);
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(lower->getDialogCount(), 0);
    // The one left is the lower dialog, still open on the map.
    EXPECT_EQ(map()->getDialogCount(), 1);
}

TEST_F(InfoDialogsTest, NullMessageKeepsTheTextAndStillPopsTheButtons) {
    NoticeDialog* notice = DialogFactory::GetInstance()->ShowNoticeDialog(map(), "first message");
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->getMessageLabel(), nullptr);
    WaitShown();
    // Taken down without animation, so the count is right at once and no frames are stepped.
    notice->CancelNoAnim();
    EXPECT_EQ(map()->getDialogCount(), 0);

    // Shown directly and not through the factory, which would set a message of its own. That
    // leaves the null message below as the only one of this show.
    notice->Show(map());
    notice->SetMessage(nullptr);
    EXPECT_EQ(notice->getMessageLabel()->getString(), "first message");
    for (MyMenuItemSprite* b : {notice->getOkButton(), notice->getCloseButton()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        // Exactly zero, because no frame has been stepped since the show. The null message must
        // not stop the pop-in from being prepared, or the buttons would stay at this scale.
        EXPECT_EQ(b->getScale(), 0) << "the pop-in starts from nothing";
    }
    WaitShown();
    // Compared with each button's own base scale, which need not be 1, and with a small tolerance
    // for the animation.
    for (MyMenuItemSprite* b : {notice->getOkButton(), notice->getCloseButton()})
        EXPECT_NEAR(b->getScale(), b->getBaseScale(), 0.06f);
    notice->SetMessage("second");
    EXPECT_EQ(notice->getMessageLabel()->getString(), "second");
}

TEST_F(InfoDialogsTest, ReshowingTheNoticeKeepsTheDialogCountRight) {
    DialogFactory* factory = DialogFactory::GetInstance();
    factory->ShowNoticeDialog(map(), "one");
    factory->ShowNoticeDialog(map(), "two");
    // The second call replaces the text of the open notice. Counted twice, the map would still
    // hold one dialog after the back key below.
    EXPECT_EQ(map()->getDialogCount(), 1);
    NoticeDialog* notice = static_cast<NoticeDialog*>(factory->getDialog(DialogFactory::kNotice));
    EXPECT_EQ(notice->getMessageLabel()->getString(), "two");
    WaitShown();
    PressBack();
    StepFrames(30);
    EXPECT_EQ(map()->getDialogCount(), 0);
    // Without a game screen the notice still reaches the player, on the map.
    notice = factory->ShowNoticeDialog("no game screen");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getParent(), map());
}

TEST_F(InfoDialogsTest, LongNoticeStaysInsideItsPanel) {
    for (const char* lang : {"zh", "en"}) {
        SCOPED_TRACE(lang);
        UseLanguage(lang);
        DataModel* texts = DataModel::sharedDataModel();
        // Three help texts joined by spaces, which makes a message long enough to wrap in either
        // language.
        const std::string longText = std::string(texts->GetString("help_page_content_1_1")) + " " +
                                     texts->GetString("help_page_content_1_3") + " " +
                                     texts->GetString("help_page_content_1_4");
        NoticeDialog* notice = DialogFactory::GetInstance()->ShowNoticeDialog(map(), longText);
        ASSERT_NE(notice, nullptr);
        WaitShown();
        eng::LabelBMFont* label = notice->getMessageLabel();
        // Makes sure that the text really wrapped; a short message would pass the bounds below
        // without testing anything.
        EXPECT_GT(label->getLines().size(), 2u);
        const eng::Vec2 low = label->convertToWorldSpace(eng::Vec2(0, 0));
        // Two opposite corners are enough for the whole box. Upwards it must stay between 480 -
        // 260 + 180 = 400 and 480 - 260 + 400 = 620, across between 55 and 585.
        const eng::Vec2 high = label->convertToWorldSpace(eng::Vec2(label->getContentSize().width, label->getContentSize().height));
        // The inner panel: 530 x 220 from 180 up, on the 520-high panel centred on the screen.
        EXPECT_GE(low.y, 480 - 260 + 180);
        EXPECT_LE(high.y, 480 - 260 + 400);
        EXPECT_GE(low.x, 320 - 265);
        EXPECT_LE(high.x, 320 + 265);
        Screenshot(std::string("notice_long_") + lang);
    }
}

}  // namespace
}  // namespace play
