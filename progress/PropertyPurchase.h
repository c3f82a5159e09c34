#pragma once
// Spending diamonds on a configured item, as the buy dialog does it: the
// purchase, the notice to show and what the dialog still has to hand over.
#include <functional>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "progress/GameText.h"

struct PurchaseOutcome {
    enum class Delivery {
        None,          // props 4 to 13 and lives are already in the save
        RelieveCurse,  // item 3: BaseData::RelieveCurseBubble()
        StartItem,     // item 104: the start dialog marks its fourth item
        UnlockGate,    // item 200: post "UnlockNewLevel"; no notice, no analytics
    };
    int Status = 1;  // BuyPropertyResult's: 0 bought, 1 failed, 2 not enough diamonds
    PropertyInfoPtr Item;
    float DiamondsBefore = 0;
    std::string NoticeText;       // empty: no notice
    Delivery delivery = Delivery::None;
    bool refreshPropsBar = false;  // PropertyUtil::UpdateProperty(ID)
    int propsBarPage = -1;         // PropertyUtil::ShowPropertyIndex(page) when >= 0
    std::string analyticsName;     // UmengUtil::MobClickCppBuy(name, BuyCount, Price) when set
};

// Buys item id. On success the lives bar is refreshed here (diamonds, and lives
// for item 1); the rest of the hand-over is described in the outcome.
// For item 200, unlockLevel is the level of the gate bought (stored with the payment).
PurchaseOutcome BuyPropertyFlow(int id, bool isPlayingGame, const TextLookup& text = {}, int unlockLevel = 0);

// The buy button is refused (and the not-enough label shown) when the price is
// above the diamonds owned; reloads the profile first.
bool IsShortOfDiamonds(const PropertyInfo& item);

struct UnlockOffer {
    bool available = false;  // false without item 200 in the configuration
    int starsRequired = 0;
    int totalStars = 0;
    std::string descriptionText;  // "total / required"
    std::string infoText;         // "buy_unlock_info" with (missing, required)
    std::string priceText;
    PropertyInfoPtr Item;
};

// The offer to open gate lockIndex (1 to 4) for diamonds.
UnlockOffer MakeUnlockOffer(int lockIndex, const TextLookup& text = {});

// Formats a text from the string table, checking that its conversions match the
// arguments in kind and number; a text that does not match is shown as it is.
struct TextArg {
    enum Kind { Int, Double, String } kind;
    long long i = 0;
    double d = 0;
    std::string s;
    TextArg(int v) : kind(Int), i(v) {}
    TextArg(double v) : kind(Double), d(v) {}
    TextArg(const std::string& v) : kind(String), s(v) {}
};
std::string FormatText(const std::string& format, const std::vector<TextArg>& args);
