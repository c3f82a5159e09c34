#pragma once
// The lives bar at the top of the level map, as state: lives, the countdown to
// the next life, stars, coins and diamonds. The bar's nodes read State() after
// each refresh (the onChanged callback says when). The map ticks
// ShowSurplusCoolTime() once a second.
#include <functional>
#include <string>

struct HealthBarState {
    bool heartFull = false;        // inner heart shown (at least one life)
    std::string livesText;         // "x%d"
    bool countdownVisible = false;
    std::string countdownText;     // minutes, a colon, two-digit seconds
    std::string starsText;
    std::string coinsText;
    bool coinsShifted = false;     // above 999999 the coins label moves left
    std::string diamondsText;
    bool diamondsAbbreviated = false;  // "1<thousand>+" form, drawn a little further left
};

class HealthUtil {
public:
    static HealthUtil* instance();
    static void ResetForTest();

    // Recomputes lives (regeneration included), countdown, stars and coins.
    void UpdateHealth();
    // The one-second tick; only counts while lives are regenerating.
    void ShowSurplusCoolTime();
    // Reloads the profile and shows the diamonds.
    void UpdateDiamondCount();
    // Shows the coins of the loaded profile without reloading.
    void UpdateCoinCount();

    const HealthBarState& State() const { return state_; }
    bool IsRegenerating() const { return regenerating_; }
    int Countdown() const { return countdown_; }

    // Overrides the game's string table for this bar's texts (tests).
    void SetTextLookup(std::function<std::string(const char* key)> lookup) { lookup_ = std::move(lookup); }
    void SetOnChanged(std::function<void(const HealthBarState&)> onChanged) { onChanged_ = std::move(onChanged); }

    // "1:05" for 65 seconds, "10:00" for 600.
    static std::string CountdownText(int seconds);
    static std::string DiamondText(float diamonds, const std::string& thousand, const std::string& tenThousand);

    // The bar's nodes are built on the level map by HealthBar::InitData (ui/).

private:
    HealthUtil();
    void Changed();
    std::string Text(const char* key) const;

    bool regenerating_ = false;
    int countdown_ = 0;
    HealthBarState state_;
    std::function<std::string(const char*)> lookup_;
    std::function<void(const HealthBarState&)> onChanged_;
};
