/*
 * Carries out a diamond purchase and prepares the texts and figures shown around it.
 * BuyPropertyFlow lets BaseDao make the purchase, then turns the returned status into an outcome:
 * a notice for a refusal, or refresh, delivery and analytics fields for a success, which the
 * caller acts on. IsShortOfDiamonds and MakeUnlockOffer only read data and buy nothing. Notices go
 * through Lookup and then FormatText, which checks each conversion against its argument.
 */
#include "progress/PropertyPurchase.h"

#include <algorithm>
#include <cstdio>

#include "data/BaseDao.h"
#include "engine/Log.h"
#include "progress/BaseData.h"
#include "progress/HealthUtil.h"

namespace {

// An id without an entry gives an empty name, meaning nothing to report. Item 200 leaves
// BuyPropertyFlow before this is asked.
const char* AnalyticsName(int id) {
    switch (id) {
        case 1: return "sm";
        case 3: return "jczz";
        case 4: return "lx";
        case 5: return "chpp";
        case 6: return "zdpp";
        case 7: return "ldpp";
        case 8: return "bhz";
        case 9: return "wyj";
        case 10: return "cbj";
        case 11: return "dfs";
        case 12: return "zfd";
        case 13: return "bhw";
        case 104: return "mfzf";
        default: return "";
    }
}

// A caller's own lookup wins (tests); otherwise the game's string table.
std::string Lookup(const TextLookup& text, const char* key) { return text ? text(key) : GameText(key); }

}  // namespace

// Walks the format once, taking the next argument for each conversion. The format comes from a
// table, so each conversion is checked before snprintf sees it; a mismatch there would be
// undefined behaviour. Any misfit returns the whole format untouched, dropping what was built so
// far.
std::string FormatText(const std::string& format, const std::vector<TextArg>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // flags, width and precision of one conversion (no '*', no length letters but 'l')
        size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0123456789.l").find(format[j]) != std::string::npos) ++j;
        // Covers a '%' with no conversion letter after it and a text asking for more arguments
        // than were given.
        if (j >= format.size() || next >= args.size()) return format;
        char conv = format[j];
        std::string flags = format.substr(i, j - i);
        // Length letters are removed and "ll" is put back for integers, since the argument is
        // stored as long long: "%5ld" becomes "%5" and then "%5lld".
        flags.erase(std::remove(flags.begin(), flags.end(), 'l'), flags.end());
        const TextArg& a = args[next++];
        // One converted argument is cut to 255 characters; the text around it has no such limit.
        char buf[256];
        if ((conv == 'd' || conv == 'i') && a.kind == TextArg::Int) {
            std::snprintf(buf, sizeof buf, (flags + "lld").c_str(), a.i);
        } else if ((conv == 'f' || conv == 'g' || conv == 'e') && a.kind == TextArg::Double) {
            std::snprintf(buf, sizeof buf, (flags + conv).c_str(), a.d);
        } else if (conv == 's' && a.kind == TextArg::String) {
            std::snprintf(buf, sizeof buf, (flags + "s").c_str(), a.s.c_str());
        } else {
            eng::Log("text \"%s\" does not fit its arguments; shown unformatted", format.c_str());
            return format;
        }
        out += buf;
        // Moves to the conversion letter; the loop's own step then passes it.
        i = j;
    }
    return out;
}

PurchaseOutcome BuyPropertyFlow(int id, bool isPlayingGame, const TextLookup& text, int unlockLevel) {
    PurchaseOutcome outcome;
    BuyPropertyResultPtr result = BaseDao::instance()->BuyProperty(id, unlockLevel);
    // The outcome's defaults already say failed, with no notice.
    if (!result) return outcome;
    outcome.Status = result->Status;
    outcome.Item = result->Item;
    outcome.DiamondsBefore = result->Diamond;
    std::string name = result->Item ? Lookup(text, result->Item->NameKey.c_str()) : std::string();
    double price = result->Item ? double(result->Item->Price) : 0.0;

    if (result->Status == 1) {
        outcome.NoticeText = FormatText(Lookup(text, "buy_property_failure"), {name});
        return outcome;
    }
    if (result->Status == 2) {
        // The order and kinds are fixed for the table's text: diamonds, name, price, with the
        // first and last as doubles. A "%d" for the price would make FormatText show the raw text.
        outcome.NoticeText =
            FormatText(Lookup(text, "buy_property_no_diamong"), {double(result->Diamond), name, price});
        return outcome;
    }
    if (result->Status != 0 || !result->Item) return outcome;

    const int itemId = result->Item->ID;
    std::string success = FormatText(Lookup(text, "buy_property_success"), {name, price});
    outcome.refreshPropsBar = true;
    // Integer division picks the page: item 4 gives 0, items 5 to 9 give 1, items 10 to 13 give 2.
    // Items 1 and 3 keep the default of -1, which asks for no page.
    if (itemId != 1 && itemId != 3) outcome.propsBarPage = itemId / 5;
    HealthUtil::instance()->UpdateDiamondCount();
    switch (itemId) {
        case 1: HealthUtil::instance()->UpdateHealth(); break;
        case 3: outcome.delivery = PurchaseOutcome::Delivery::RelieveCurse; break;
        case 104: outcome.delivery = PurchaseOutcome::Delivery::StartItem; break;
        // Returns at once, so the gate gets neither an analytics name nor a notice; the diamonds
        // on the lives bar were refreshed above.
        case 200: outcome.delivery = PurchaseOutcome::Delivery::UnlockGate; return outcome;
        default: break;
    }
    outcome.analyticsName = AnalyticsName(itemId);
    if (itemId != 3 && itemId != 104 && !isPlayingGame) outcome.NoticeText = success;
    return outcome;
}

bool IsShortOfDiamonds(const PropertyInfo& item) {
    BaseData* data = BaseData::sharedBaseData();
    data->LoadUserInfo();
    DBUserInfoPtr user = data->getUserInfo();
    // A price equal to the diamonds owned is not short. A missing profile counts as owning 0, so
    // an item with a price above zero is then refused.
    return item.Price > (user ? user->Diamond : 0.0f);
}

UnlockOffer MakeUnlockOffer(int lockIndex, const TextLookup& text) {
    static const int kStarsRequired[] = {60, 60, 90, 120, 150};
    UnlockOffer offer;
    // Bounds the index to the five entries of the table; outside them the offer stays unavailable.
    if (lockIndex < 0 || lockIndex > 4) return offer;
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    offer.Item = data->GetPropertyInfo(200);
    if (!offer.Item) return offer;
    offer.available = true;
    offer.starsRequired = kStarsRequired[lockIndex];
    offer.totalStars = BaseDao::instance()->GetSumStar();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d / %d", offer.totalStars, offer.starsRequired);
    offer.descriptionText = buf;
    // With 45 stars at index 2, which needs 90, the arguments are 45 missing and 90 required. Both
    // are ints, so the text needs integer conversions.
    offer.infoText = FormatText(Lookup(text, "buy_unlock_info"),
                                {offer.starsRequired - offer.totalStars, offer.starsRequired});
    // The buffer can be reused because descriptionText holds its own copy. "%g" drops trailing
    // zeros, so 12.0 shows as "12" and 2.5 as "2.5".
    std::snprintf(buf, sizeof buf, "%g", double(offer.Item->Price));
    offer.priceText = buf;
    return offer;
}
