/*
 * Draws the row of counters across the top of the map from one set of nodes. InitData builds them
 * once, moves them onto the layer it is given and subscribes to HealthUtil; from then on a change
 * arrives as a HealthBarState, which Show turns into texts, positions and scales. The RefPtr
 * members own the nodes, so they can leave one layer and be hung on the next. Labels and buttons
 * may be null when their art is missing, so their uses are guarded.
 */
#include "ui/HealthBar.h"

#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "progress/HealthUtil.h"
#include "ui/HealthHeartSprite.h"
#include "ui/MyMenu.h"
#include "ui/MyMenuItemSprite.h"

namespace {

// Created by the first instance() call and deleted only by ResetForTest.
HealthBar* g_bar = nullptr;

constexpr float kRowY = 925;
constexpr const char* kNumberFont = "fnt/property_buy.fnt";
constexpr const char* kStarFont = "fnt/login_reward.fnt";
constexpr float kLivesScale = 0.65f;

// A frame sprite, or an empty sprite with a log line when the frame is missing,
// so the bar keeps its layout on a partial set of sheets.
eng::Sprite* Frame(const char* name) {
    // Callers set scale, anchor and position on the result without a check, so a missing frame
    // must not come back as null.
    if (eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(name)) return s;
    eng::Log("lives bar: frame %s is missing", name);
    return eng::Sprite::create();
}

// Unlike Frame this can return null, so place and Show test a label before touching it.
eng::LabelBMFont* Label(const char* font) {
    eng::LabelBMFont* l = eng::LabelBMFont::create("", font);
    if (!l) eng::Log("lives bar: font %s cannot be read", font);
    return l;
}

// A background pill at (x, 925) with its icon inside, as the bar places them.
eng::Sprite* Pill(const char* background, const char* icon, float x, float iconX) {
    Util* u = Util::sharedUtil();
    eng::Sprite* bg = Frame(background);
    bg->setScale(u->getScaleX());
    // The left-middle anchor makes x the pill's left edge. The icon is a child, so iconX is in the
    // pill's own unscaled points and the icon grows with the pill.
    bg->setAnchorPoint(eng::Vec2(0, 0.5f));
    bg->setPosition(u->GetCCPoint(x, kRowY));
    if (icon) {
        if (eng::Sprite* i = eng::Sprite::createWithSpriteFrameName(icon)) {
            i->setAnchorPoint(eng::Vec2(0, 0.5f));
            i->setPosition(iconX, bg->getContentSize().height / 2);
            bg->addChild(i);
        }
    }
    return bg;
}

}  // namespace

HealthBar* HealthBar::instance() {
    if (!g_bar) g_bar = new HealthBar();
    return g_bar;
}

void HealthBar::ResetForTest() {
    delete g_bar;
    g_bar = nullptr;
}

// Makes the nodes but attaches none to a layer. InitData guards it with built_, since a second run
// would replace the members while the old nodes could still hang on a layer.
void HealthBar::Build() {
    Util* u = Util::sharedUtil();
    const float sx = u->getScaleX(), sy = u->getScaleY(), s = u->getScale();
    menu_ = MyMenu::create();
    menu_->setPosition(0, 0);

    top_ = Frame("gameTopBackground.png");
    top_->setScaleX(sx);
    top_->setScaleY(sy);
    top_->setAnchorPoint(eng::Vec2(0.5f, 1));
    top_->setPosition(u->GetCCPoint(320, 960));

    livesBg_ = Pill("health_background.png", nullptr, 2, 0);
    starsBg_ = Pill("levelLayer_star_background.png", "levelLayer_star.png", 192, 5);
    coinsBg_ = Pill("levelLayer_coin_background.png", "levelLayer_coin.png", 322, 5);
    diamondsBg_ = Pill("levelLayer_diamond_background.png", nullptr, 497, 0);
    diamondIcon_ = eng::Sprite::createWithSpriteFrameName("levelLayer_diamond.png");
    if (diamondIcon_) {
        diamondIcon_->setAnchorPoint(eng::Vec2(0, 0.5f));
        diamondIcon_->setPosition(0, diamondsBg_->getContentSize().height / 2);
        // The pill's scale of sx also multiplies its children, so dividing by sx leaves the icon
        // at s on screen: with sx 1.5 and s 1.2, 0.8 times 1.5 gives 1.2.
        diamondIcon_->setScale(s / sx);
        diamondsBg_->addChild(diamondIcon_.get());
    }

    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName("health_buy_bt1.png");
    eng::Sprite* pressed = eng::Sprite::createWithSpriteFrameName("health_buy_bt2.png");
    if (normal) {
        // handler_ is read at the moment of the tap, so a later InitData with another handler
        // takes effect without rebuilding the button.
        buy_ = MyMenuItemSprite::create(normal, pressed, [this](eng::Ref* sender) {
            if (handler_) handler_(sender);
        });
    } else {
        eng::Log("lives bar: frame health_buy_bt1.png is missing");
    }
    if (buy_) {
        buy_->setTag(0);
        buy_->setAnchorPoint(eng::Vec2(1, 0.5f));
        buy_->setPosition(u->GetCCPoint(195, kRowY));
        buy_->SetScale(s);
        menu_->addChild(buy_.get());
        buy_->EjactShow();
    }

    // The diamond counter answers a tap (tag 1): the map tells how diamonds are earned.
    if (eng::Sprite* face = eng::Sprite::createWithSpriteFrameName("levelLayer_diamond_background.png")) {
        // The face is fully transparent and only supplies a touch area. The same frame, anchor,
        // position and scale as diamondsBg_ make it cover that pill.
        face->setOpacity(0);
        diamondsButton_ = MyMenuItemSprite::create(face, nullptr, [this](eng::Ref* sender) {
            if (handler_) handler_(sender);
        });
    }
    if (diamondsButton_) {
        diamondsButton_->setTag(1);
        diamondsButton_->setAnchorPoint(eng::Vec2(0, 0.5f));
        diamondsButton_->setPosition(u->GetCCPoint(497, kRowY));
        diamondsButton_->setScale(sx);
        menu_->addChild(diamondsButton_.get());
    }

    heart_ = HealthHeartSprite::create();
    heart_->setScale(s);
    heart_->setPosition(u->GetCCPoint(25, kRowY));

    // With anchorX 0 a text grows to the right of x, with 1 to the left; the countdown uses 1 so
    // that it ends at 150 whatever its length.
    auto place = [&](eng::RefPtr<eng::LabelBMFont>& label, const char* font, float x, float anchorX) {
        label = Label(font);
        if (!label) return;
        label->setScale(0.9f * s);
        label->setAnchorPoint(eng::Vec2(anchorX, 0.5f));
        label->setPosition(u->GetCCPoint(x, kRowY));
    };
    place(lives_, kNumberFont, 45, 0);
    place(countdown_, kNumberFont, 150, 1);
    // place has just set 0.9 s on these two labels, so the smaller scale has to be set after it.
    if (lives_) lives_->setScale(kLivesScale * s);
    if (countdown_) countdown_->setScale(kLivesScale * s);
    place(stars_, kStarFont, 240, 0);
    place(coins_, kNumberFont, 370, 0);
    place(diamonds_, kNumberFont, 533, 0);
    built_ = true;
}

void HealthBar::InitData(eng::Node* layer, std::function<void(eng::Ref*)> handler) {
    handler_ = std::move(handler);
    if (!built_) Build();
    // Without a layer the handler is kept and the nodes exist, but nothing is attached and
    // HealthUtil gets no new callback.
    if (!layer) return;
    auto add = [layer](eng::Node* n, int z) {
        if (!n) return;
        // A node has one parent at a time, so it leaves the former layer first. Passing false
        // keeps its running actions, which a cleanup would stop.
        if (n->getParent()) n->removeFromParentAndCleanup(false);
        layer->addChild(n, z);
    };
    // The two buttons travel inside menu_ and the diamond icon inside diamondsBg_, so they are not
    // added here themselves.
    add(menu_.get(), 5);
    add(top_.get(), 3);
    add(livesBg_.get(), 4);
    add(starsBg_.get(), 4);
    add(coinsBg_.get(), 4);
    add(diamondsBg_.get(), 4);
    add(heart_.get(), 5);
    add(lives_.get(), 5);
    add(countdown_.get(), 5);
    add(stars_.get(), 5);
    add(coins_.get(), 5);
    add(diamonds_.get(), 5);
    HealthUtil* health = HealthUtil::instance();
    health->SetOnChanged([this](const HealthBarState& state) { Show(state); });
    // The labels were created with empty texts; this fills them at once instead of waiting for the
    // first change.
    Show(health->State());
}

namespace {

// Our bitmap digits are wider than the bar's slots were laid out for: a text
// that would run into its neighbour is drawn smaller, never over it.
void Fit(eng::LabelBMFont* label, float scale, float maxWidth) {
    // The content size leaves out the label's own scale. A text 100 wide at scale 0.65 would take
    // 65; with 38 allowed it gets 0.38. Starting from the given scale, not the current one, lets a
    // shorter text grow back.
    const float w = label->getContentSize().width;
    label->setScale(w * scale > maxWidth && w > 0 ? maxWidth / w : scale);
}

}  // namespace

void HealthBar::Show(const HealthBarState& state) {
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    if (heart_) heart_->SetHeartStatuse(state.heartFull);
    // Lives and the countdown share the slot between the heart (45) and the
    // buy button (150): "x5" and "10:00" both fit at this size.
    if (lives_) {
        // The text goes in before Fit, which measures what the label holds now.
        lives_->setString(state.livesText);
        Fit(lives_.get(), kLivesScale * s, 38 * s);
    }
    if (countdown_) {
        countdown_->setVisible(state.countdownVisible);
        if (state.countdownVisible) countdown_->setString(state.countdownText);
        Fit(countdown_.get(), kLivesScale * s, 72 * s);
    }
    if (stars_) {
        stars_->setString(state.starsText);
        Fit(stars_.get(), 0.9f * s, 68 * s);
    }
    if (coins_) {
        coins_->setString(state.coinsText);
        // The slot ends at 484, short of the diamond pill at 497, so starting at 360 instead of
        // 370 widens it from 114 to 124 points.
        const float x = state.coinsShifted ? 360 : 370;
        coins_->setPosition(u->GetCCPoint(x, kRowY));
        Fit(coins_.get(), 0.9f * s, (484 - x) * s);
    }
    if (diamonds_) {
        diamonds_->setString(state.diamondsText);
        // A full number starts at 540 and has 88 points up to 628; an abbreviated one starts at
        // 533 and has 95.
        const float x = state.diamondsAbbreviated ? 533 : 540;
        diamonds_->setPosition(u->GetCCPoint(x, kRowY));
        Fit(diamonds_.get(), 0.9f * s, (628 - x) * s);
    }
}
