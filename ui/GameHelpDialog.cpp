/*
 * Shows the game rules as pages of labels on a panel, with arrows to turn them. CreateUI makes the
 * frame and the buttons at init, while the texts wait for the first Show, where ShowContent has
 * BuildPage lay out each page still lacking a layer. After that, turning a page only changes
 * currentPage_ and which layer is visible. BuildPage measures the texts at falling scales until
 * they fit, then places them from the top down.
 */
#include "ui/GameHelpDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "ui/InfoDialogParts.h"
#include "ui/MyMenuItemSprite.h"

namespace {
// Panel units, like the other text measures here. The inner panel spans y = 60 to 680, so text
// between 650 and 76 stays inside it with a margin.
constexpr float kTextTop = 650;
constexpr float kTextWidth = 510;
constexpr float kLineGap = 10;
// The lowest a line may reach: clear of the page arrows on the panel's bottom edge.
constexpr float kTextBottom = 76;
constexpr float kSmallestTextScale = 0.6f;
// The page's title reads a size up from its lines.
constexpr float kTitleBoost = 1.2f;
}  // namespace

GameHelpDialog* GameHelpDialog::create() { return eng::CreateWithInit<GameHelpDialog>(); }

GameHelpDialog::~GameHelpDialog() = default;

// Has to match the string table, whose keys run from help_page_content_1_1 to
// help_page_content_2_7. An unknown page has no lines.
int GameHelpDialog::LineCount(int page) { return page == 1 ? 6 : page == 2 ? 7 : 0; }

// Clearing pages_ makes the next ShowContent build the pages anew; the layers themselves are not
// removed here.
void GameHelpDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    pages_[0] = pages_[1] = nullptr;
    currentPage_ = 1;
    previous_ = next_ = close_ = nullptr;
}

bool GameHelpDialog::init() {
    if (!CCBaseDialog::init()) return false;
    CreateUI();
    return true;
}

eng::Vec2 GameHelpDialog::GetCCPoint(float x, float y) const { return infodialog::PanelPoint(kPanelHeight, x, y); }

void GameHelpDialog::CreateUI() {
    // Loaded before any frame of the dialog is looked up by name.
    infodialog::EnsureSheet("game/dialog.plist");
    const float s = Util::sharedUtil()->getScale();
    if (eng::Scale9Sprite* bg = infodialog::Panel("dialogBackground.png", 640, kPanelHeight)) {
        bg->setScale(s);
        bg->setPosition(GetCCPoint(320, 409));
        addChild(bg, 2);
    }
    CreateMenu(10);
    auto onButton = [this](eng::Ref* sender) { ButtonCallback(sender); };
    close_ = infodialog::Button("dialog_close1.png", "dialog_close2.png", "", s, onButton);
    if (close_) {
        close_->setPosition(GetCCPoint(600, 720));
        AddMenuItem(close_, 0, kTagClose);
    }
    if (eng::Sprite* title = infodialog::FrameSprite("dialog_title_bg.png")) {
        title->setScale(s);
        title->setPosition(GetCCPoint(320, 800));
        addChild(title, 2);
        // The words are a child of the ribbon, so they take over its scale and are placed in its
        // own units.
        if (eng::Sprite* words = infodialog::FrameSprite(infodialog::LocalFrame("helpDialog_title.png"))) {
            const eng::Size& t = title->getContentSize();
            // Our ribbon's band runs through the frame's middle, so the words sit there.
            words->setPosition(eng::Vec2(t.width / 2, t.height / 2));
            title->addChild(words);
        }
    }
    // The suns sit on the ribbon's ends, low and small enough to stay clear of
    // the lives and diamond counters above the panel.
    for (float x : {120.0f, 520.0f}) {
        if (eng::Sprite* sun = infodialog::FrameSprite("dialog_left_sun.png")) {
            sun->setScale(0.85f * s);
            sun->setPosition(GetCCPoint(x, 785));
            addChild(sun, 3);
        }
    }
    if (eng::Scale9Sprite* inner = infodialog::Panel("dialogContextBackground.png", 530, 620)) {
        // Anchored at the middle of its bottom edge, so y = 60 below is where the panel starts,
        // not its centre.
        inner->setAnchorPoint(eng::Vec2(0.5f, 0));
        inner->setScale(s);
        inner->setPosition(GetCCPoint(320, 60));
        addChild(inner, 3);
    }
    // The arrows get a third image, which the close button goes without; they are the buttons that
    // Show and ButtonCallback disable.
    previous_ = infodialog::Button("dialog_page_left1.png", "dialog_page_left2.png", "dialog_page_left3.png", s,
                                   onButton);
    if (previous_) {
        previous_->setPosition(GetCCPoint(60, 0));
        AddMenuItem(previous_, 0, kTagPrevious);
    }
    next_ = infodialog::Button("dialog_page_right1.png", "dialog_page_right2.png", "dialog_page_right3.png", s,
                               onButton);
    if (next_) {
        next_->setPosition(GetCCPoint(580, 0));
        AddMenuItem(next_, 0, kTagNext);
    }
}

// Pages count from 1, the array from 0; a page out of range gives null instead of reading past the
// array.
eng::Layer* GameHelpDialog::getPageLayer(int page) const {
    return page >= 1 && page <= kPageCount ? pages_[page - 1] : nullptr;
}

void GameHelpDialog::BuildPage(int page) {
    eng::Layer* layer = eng::Layer::create();
    if (!layer) return;
    // Stored before the labels are made: if the font fails below, the empty layer stays and the
    // page is not built again. Without a layer the slot stays null, and the next ShowContent tries
    // once more.
    pages_[page - 1] = layer;
    // Above the panel (2) and the inner panel (3), which would otherwise cover the text.
    addChild(layer, 10);
    const float s = Util::sharedUtil()->getScale();
    DataModel* texts = DataModel::sharedDataModel();
    // Chinese breaks between any two characters; English only at spaces, so words stay whole.
    const bool breakAnywhere = DataModel::GetLanguage() != "en";
    std::vector<std::string> lines;
    for (int j = 0; j <= LineCount(page); ++j) {
        const char* text = j == 0 ? texts->GetStringFormat("help_page_title_%d", page)
                                  : texts->GetStringFormat("help_page_content_%d_%d", page, j);
        if (!text || !*text)
            eng::Log("help page %d: the string table has no text for line %d", page, j);
        // A missing text still takes its place as an empty string, so that index 0 remains the
        // title and the rest keep their order.
        lines.push_back(text ? text : "");
    }
    // The page's texts shrink together, a step at a time, until they fit the inner panel.
    std::vector<eng::LabelBMFont*> labels;
    float textScale = 1;
    for (; textScale >= kSmallestTextScale; textScale -= 0.05f) {
        // Only the labels of the last try are added to the layer further down; those of a try that
        // was too tall are dropped.
        labels.clear();
        float height = 0;
        for (size_t j = 0; j < lines.size(); ++j) {
            // The wrap width is divided by the scale the label will get, so each line fills the
            // same 510 units once scaled. At 0.8 a rule wraps at 637.5, and 637.5 * 0.8 = 510; the
            // title at full size wraps at 425, and 425 * 1.2 = 510. Smaller text thus fits more
            // characters on a line as well.
            eng::LabelBMFont* label = eng::LabelBMFont::create(
                lines[j], "fnt/help.fnt", kTextWidth / textScale / (j ? 1 : kTitleBoost),
                j == 0 ? eng::TextAlignment::Center : eng::TextAlignment::Left);
            if (!label) {
                eng::Log("help page %d: the font fnt/help.fnt cannot be read", page);
                return;
            }
            // Has to come before the height is read, because it changes where the lines break.
            label->setLineBreakWithoutSpace(breakAnywhere);
            labels.push_back(label);
            // Measured in panel units, without the screen scale s, to compare with the 574 units
            // between kTextTop and kTextBottom. The title adds no gap, so page 1 counts six gaps,
            // or 60 units.
            height += label->getContentSize().height * textScale * (j ? 1 : kTitleBoost) + (j ? kLineGap : 0);
        }
        if (height <= kTextTop - kTextBottom) break;
    }
    // True only when the loop ran out without a fit. The page is shown all the same, with the
    // scale held at the lower limit below.
    if (textScale < kSmallestTextScale) eng::Log("help page %d: the texts are too long for the page", page);
    float y = 0;
    // y is the distance already used below kTextTop, and each label hangs from its top edge. A
    // title 40 units high at full size takes 40 * 1.2 + 10 = 58, so the first rule starts at 650 -
    // 58 = 592.
    for (size_t j = 0; j < labels.size(); ++j) {
        eng::LabelBMFont* label = labels[j];
        const float scale = std::max(textScale, kSmallestTextScale) * (j ? 1 : kTitleBoost);
        label->setScale(s * scale);
        // Rules read as a list: every line starts at the same left margin; the title is centred.
        if (j == 0) {
            label->setAnchorPoint(eng::Vec2(0.5f, 1));
            label->setPosition(GetCCPoint(320, kTextTop - y));
        } else {
            label->setAnchorPoint(eng::Vec2(0, 1));
            label->setPosition(GetCCPoint(320 - kTextWidth / 2, kTextTop - y));
        }
        layer->addChild(label);
        y += label->getContentSize().height * scale + kLineGap;
    }
}

// Pages are built once and then kept, so their texts and line breaking are those of the language
// set at that time. Hiding every layer first leaves just the current one visible.
void GameHelpDialog::ShowContent() {
    for (int p = 1; p <= kPageCount; ++p)
        if (!pages_[p - 1]) BuildPage(p);
    for (eng::Layer* layer : pages_)
        if (layer) layer->setVisible(false);
    if (eng::Layer* current = getPageLayer(currentPage_)) current->setVisible(true);
}

void GameHelpDialog::Show(BaseLayer* parent) {
    CCBaseDialog::Show(parent);
    currentPage_ = 1;
    if (previous_) previous_->setEnabled(false);
    if (next_) next_->setEnabled(true);
    ShowContent();
}

void GameHelpDialog::ButtonCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    auto* item = static_cast<eng::Node*>(sender);
    // A null sender gives -1, which matches no tag and leaves the page as it is.
    switch (item ? item->getTag() : -1) {
    case kTagPrevious:
        if (currentPage_ > 1) --currentPage_;
        if (currentPage_ == 1 && previous_) previous_->setEnabled(false);
        if (next_) next_->setEnabled(true);
        break;
    case kTagNext:
        if (currentPage_ < kPageCount) ++currentPage_;
        // With two pages, any page past the first is the last one. This test relies on kPageCount
        // being 2.
        if (currentPage_ > 1 && next_) next_->setEnabled(false);
        if (previous_) previous_->setEnabled(true);
        break;
    case kTagClose:
        Cancel();
        // Returns before ShowContent, as there is no page to refresh on a closing dialog.
        return;
    default:
        break;
    }
    ShowContent();
}

void GameHelpDialog::onEnter() {
    CCBaseDialog::onEnter();
    for (MyMenuItemSprite* b : {close_, previous_, next_})
        if (b) b->EjactShow();
}

void GameHelpDialog::onExit() {
    // The buttons' animations, started in onEnter, are stopped before the base class leaves the
    // scene.
    for (MyMenuItemSprite* b : {close_, previous_, next_})
        if (b) b->StopAnim();
    CCBaseDialog::onExit();
}
