#pragma once
// The text sources of the configuration database: one file per level (its goals
// and its board as a grid of cell codes) and the table of purchasable items.
// Readers report every mistake as "file:line: what is wrong".
#include <string>
#include <vector>

namespace data {

struct LevelSource {
    std::string file;
    int levelLine = 0;  // where "level N" stands
    int level = 0;
    // MapStyle, Star_1, Star_2, Star_3, Teach, ShootBubbleCount, Coin_1..3, PassType
    std::vector<std::pair<std::string, double>> values;
    // One entry per board row; "0" for an empty cell. Odd rows hold 10 cells.
    std::vector<std::vector<std::string>> rows;

    double Value(const std::string& name) const;
};

struct PropertySource {
    int line = 0;
    int ID = 0;
    std::string Name, NameKey, AffectKey, Icon;
    int PropertyCount = 0;
    int MinLevel = 0;
    double Price = 0;
    int BuyCount = 0;
};

// The settings every level file must name, in the column order of the database.
const std::vector<std::string>& LevelValueNames();

// Parse the text of one file; errors are appended (empty when all is well).
LevelSource ParseLevelText(const std::string& file, const std::string& text, std::vector<std::string>& errors);
std::vector<PropertySource> ParsePropertyText(const std::string& file, const std::string& text,
                                              std::vector<std::string>& errors);

// Checks across files: level numbers unique and running from 1 without a gap.
void CheckLevelSet(const std::vector<LevelSource>& levels, std::vector<std::string>& errors);

}  // namespace data
