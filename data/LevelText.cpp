/*
 * Reads level files and the item table line by line into plain records. A bad line adds a message
 * to the caller's error list and reading carries on, so one run can report several mistakes. Each
 * line loses its comment, is split into words or '|' fields, and passes through strict number
 * parsing and range checks; board cells go through CheckCell. What needs the whole text, such as
 * missing settings or items, is checked after the loop. CheckLevelSet then compares levels already
 * parsed, relying on the level number and levelLine filled in earlier. Records come back even when
 * faulty, so only the error list tells whether they are complete.
 */
#include "data/LevelText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "data/ConfigSchema.h"

namespace data {
namespace {

// Kinds a board cell may hold; bombs, thunder and rainbows only ever load the cannon.
enum Kind { Normal = 1, Stone, Cursed, Bomb, Thunder, Venom, Deduction, Blast, Rainbow, Animal };
constexpr int kMaxColour = 8;
constexpr int kMaxState = 3;  // 1 ice, 2 fog, 3 time
constexpr int kMaxRows = 60;
constexpr int kMaxShots = 9999;
constexpr int kMaxStyleOrLesson = 999;
// Below 2^24 = 16777216, the point up to which a float holds every whole number.
constexpr double kMaxScore = 10000000;  // kept exactly by the float the game reads

struct Line {
    int number;
    std::string text;
};

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

std::string StripComment(const std::string& s) {
    // Without a '#', find gives npos and substr keeps the whole line. The cut is made at the first
    // '#' wherever it stands, so neither a setting nor an item field can contain one. The '\r'
    // removed below is what getline leaves from a CRLF file.
    std::string t = s.substr(0, s.find('#'));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
    return t;
}

// Splits on runs of white space, so no word is ever empty and a blank line gives an empty list.
std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Control bytes shown as \xNN, so a message never carries them to the terminal.
std::string Printable(const std::string& s) {
    std::string out;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, count as large and pass
    // unchanged; as negative chars they would fall under the 0x20 test and be escaped. An escape
    // byte, 27, comes out as \x1B.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    // The length counts both ends: in "  ab " the first kept index is 2 and the last 3, giving 3 -
    // 2 + 1 = 2 characters.
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool ParseInt(const std::string& s, long& out) {
    // strtol would leave end at the start of an empty string, which is also its end, and the text
    // would pass as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old value would make a good number
    // look out of range.
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    // The end must be the end of the string, not a NUL byte inside it.
    return errno == 0 && end == s.c_str() + s.size();
}

bool ParseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod also accepts "inf" and "nan", and turns an overflow such as 1e400 into infinity; the
    // finite test refuses them.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// One cell: "." or "0" for empty, else type[,colour[,state]]. Returns the code
// the database stores, or "" after reporting the fault.
std::string CheckCell(const std::string& token, const std::string& where, int col, std::vector<std::string>& errors) {
    if (token == "." || token == "0") return "0";
    // Only digits and commas: the database stores the text as it stands, and a
    // sign, a space or a NUL byte would read differently there than here.
    if (token.find_first_not_of("0123456789,") != std::string::npos) {
        // Only this message needs Printable: past this test the token holds nothing but digits and
        // commas.
        errors.push_back(where + "column " + std::to_string(col) + ": cell \"" + Printable(token) +
                         "\" is not kind[,colour[,state]]");
        return "";
    }
    std::vector<long> parts;
    std::stringstream in(token);
    std::string piece;
    // An empty piece in front or in the middle, as in "1,,2", is refused by ParseInt.
    while (std::getline(in, piece, ',')) {
        long v;
        if (!ParseInt(piece, v)) {
            errors.push_back(where + "column " + std::to_string(col) + ": cell \"" + token +
                             "\" is not kind[,colour[,state]]");
            return "";
        }
        parts.push_back(v);
    }
    // getline yields no piece after a final comma, so "1,3," would look like the two parts of
    // "1,3"; the last character is tested to catch it.
    if (parts.empty() || parts.size() > 3 || token.back() == ',') {
        errors.push_back(where + "column " + std::to_string(col) + ": cell \"" + token +
                         "\" is not kind[,colour[,state]]");
        return "";
    }
    // Parts left out count as 0. "1,3,2" is a plain bubble of colour 3 in fog, while "2" is a
    // stone with colour 0 and state 0.
    long kind = parts[0];
    long colour = parts.size() > 1 ? parts[1] : 0;
    long state = parts.size() > 2 ? parts[2] : 0;
    std::string at = where + "column " + std::to_string(col) + ": ";
    if (kind < Normal || kind > Animal) {
        errors.push_back(at + "unknown kind " + std::to_string(kind) + " (kinds are 1 to 10)");
        return "";
    }
    if (kind == Bomb || kind == Thunder || kind == Rainbow) {
        errors.push_back(at + "kind " + std::to_string(kind) + " only loads the cannon and cannot sit on the board");
        return "";
    }
    if (colour < 0 || colour > kMaxColour) {
        errors.push_back(at + "colour " + std::to_string(colour) + " out of range (1 to 8)");
        return "";
    }
    // The other board kinds may leave the colour out or give it as 0, and one from 1 to 8 is
    // accepted for them too.
    if ((kind == Normal || kind == Deduction) && colour == 0) {
        errors.push_back(at + "kind " + std::to_string(kind) + " needs a colour from 1 to 8");
        return "";
    }
    if (state < 0 || state > kMaxState) {
        errors.push_back(at + "state " + std::to_string(state) + " out of range (0 to 3)");
        return "";
    }
    if (state != 0 && kind != Normal) {
        errors.push_back(at + "ice, fog and time states apply to plain bubbles (kind 1) only");
        return "";
    }
    // The text goes back as written, without filling in omitted parts: "1,3" does not become
    // "1,3,0".
    return token;
}

}  // namespace

const std::vector<std::string>& LevelValueNames() {
    // The order matters: ParseLevelText fills the values by walking this list, and the messages
    // about missing settings follow it too.
    static const std::vector<std::string> names = {"MapStyle", "Star_1", "Star_2", "Star_3", "Teach",
                                                   "ShootBubbleCount", "Coin_1", "Coin_2", "Coin_3", "PassType"};
    return names;
}

double LevelSource::Value(const std::string& name) const {
    for (auto& v : values)
        if (v.first == name) return v.second;
    // An absent name reads as 0, the same as a setting whose value is 0.
    return 0;
}

LevelSource ParseLevelText(const std::string& file, const std::string& text, std::vector<std::string>& errors) {
    LevelSource level;
    level.file = file;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool inBoard = false;
    int boardLine = 0;
    std::map<std::string, double> seen;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so messages give the line an editor
        // shows.
        ++number;
        std::string line = StripComment(raw);
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        std::string where = Where(file, number);
        // Nothing sets inBoard back to false: after "board", each line that is not blank is a row,
        // so settings have to come before it.
        if (inBoard) {
            int row = int(level.rows.size());
            // Odd rows are one cell shorter. Rows count from 0, so the first holds 11 cells and
            // the second 10.
            int width = kBoardColumns - (row % 2);
            // Rows 0 to 59 are kept. A refused row is not stored, so the count stays at 60 and
            // each further row line is reported as well.
            if (row >= kMaxRows) {
                errors.push_back(where + "more than " + std::to_string(kMaxRows) + " board rows");
                continue;
            }
            std::vector<std::string> cells;
            for (size_t c = 0; c < words.size(); ++c) {
                // Only the first surplus cell is reported; the rest of the line is dropped.
                if (int(c) >= width) {
                    errors.push_back(where + (row % 2 ? "row " + std::to_string(row) + ": cell on column " +
                                                            std::to_string(c) + " of an odd row (odd rows hold 10)"
                                                      : "row " + std::to_string(row) + ": cell on column " +
                                                            std::to_string(c) + " (even rows hold 11)"));
                    break;
                }
                std::string code = CheckCell(words[c], where + "row " + std::to_string(row) + ", ", int(c), errors);
                // A faulty cell becomes an empty one, which keeps its neighbours on their columns
                // and lets the rest of the row be checked.
                cells.push_back(code.empty() ? "0" : code);
            }
            // A short row would shift every bubble a designer meant for it; empty
            // cells are written as "." so the grid is always whole.
            if (int(words.size()) < width)
                errors.push_back(where + "row " + std::to_string(row) + ": " + std::to_string(words.size()) +
                                 (words.size() == 1 ? " cell" : " cells") + " where " +
                                 (row % 2 ? "odd rows hold 10" : "even rows hold 11") + " (write . for an empty cell)");
            while (int(cells.size()) < width) cells.push_back("0");
            // Stored even after errors, because the next row takes its number, and so its width,
            // from how many rows are held.
            level.rows.push_back(cells);
            continue;
        }
        if (words[0] == "board") {
            // Extra words are reported but the board still begins; otherwise each row below would
            // be taken for a bad setting.
            if (words.size() != 1) errors.push_back(where + "\"board\" stands alone on its line");
            inBoard = true;
            boardLine = number;
            continue;
        }
        if (words.size() != 2) {
            errors.push_back(where + "expected \"name value\", got \"" + Trim(line) + "\"");
            continue;
        }
        const std::string& name = words[0];
        if (name == "level") {
            long v;
            if (!ParseInt(words[1], v) || v < 1 || v > 120) {
                errors.push_back(where + "level number must be 1 to 120, got \"" + words[1] + "\"");
                continue;
            }
            // A second number is reported and then replaces the first, whereas a repeated setting
            // further down keeps its first value.
            if (level.levelLine) errors.push_back(where + "level number given twice");
            level.level = int(v);
            level.levelLine = number;
            continue;
        }
        const auto& names = LevelValueNames();
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            errors.push_back(where + "unknown setting \"" + name + "\"");
            continue;
        }
        double v;
        if (!ParseReal(words[1], v)) {
            errors.push_back(where + name + " must be a number, got \"" + words[1] + "\"");
            continue;
        }
        if (seen.count(name)) {
            errors.push_back(where + name + " given twice");
            continue;
        }
        // Star and coin values may have a fraction; the other settings must be whole.
        bool integral = name != "Star_1" && name != "Star_2" && name != "Star_3" && name.compare(0, 5, "Coin_") != 0;
        if (integral && v != std::floor(v)) {
            errors.push_back(where + name + " must be a whole number");
            continue;
        }
        std::string bad;
        if (name == "PassType" && v != 1 && v != 2) bad = "PassType must be 1 (clear the top) or 2 (timed)";
        // The game reads these back as whole numbers and scores as floats: a
        // value beyond the ranges below would come back as something else.
        if (name == "ShootBubbleCount" && !(v > 0 || v == -2)) bad = "ShootBubbleCount must be positive, or -2 for unlimited";
        if (name == "ShootBubbleCount" && v > kMaxShots)
            bad = "ShootBubbleCount must be at most " + std::to_string(kMaxShots) + ", or -2 for unlimited";
        if (name == "MapStyle" && v < 1) bad = "MapStyle must be 1 or more";
        if (name == "MapStyle" && v > kMaxStyleOrLesson) bad = "MapStyle must be 1 to " + std::to_string(kMaxStyleOrLesson);
        if ((name == "Teach" || name.compare(0, 5, "Star_") == 0 || name.compare(0, 5, "Coin_") == 0) && v < 0)
            bad = name + " must not be negative";
        if (name == "Teach" && v > kMaxStyleOrLesson) bad = "Teach must be 0 to " + std::to_string(kMaxStyleOrLesson);
        if ((name.compare(0, 5, "Star_") == 0 || name.compare(0, 5, "Coin_") == 0) && v > kMaxScore)
            bad = name + " must be at most " + std::to_string(long(kMaxScore));
        if (!bad.empty()) {
            errors.push_back(where + bad);
            continue;
        }
        // Only accepted values get here. A refused one is therefore also listed as missing after
        // the loop, and a later good line for the same name does not count as a repeat.
        seen[name] = v;
    }
    // An empty file still has a first line to point at.
    if (number == 0) number = 1;
    // Missing settings are reported at the "board" line, the last place they could have stood, or
    // at the last line when there is no board. Lines count from 1, so a boardLine of 0 means none
    // was seen.
    int endLine = boardLine ? boardLine : number;
    if (!level.levelLine) errors.push_back(Where(file, 1) + "missing \"level N\"");
    for (const std::string& name : LevelValueNames()) {
        auto it = seen.find(name);
        if (it == seen.end()) errors.push_back(Where(file, endLine) + "missing value " + name);
        else level.values.emplace_back(name, it->second);
    }
    // Compared only when all three were accepted, since seen[...] would otherwise create a 0 and
    // compare against it. Equal scores pass: 100, 100, 200 is in order.
    if (seen.count("Star_1") && seen.count("Star_2") && seen.count("Star_3") &&
        !(seen["Star_1"] <= seen["Star_2"] && seen["Star_2"] <= seen["Star_3"]))
        errors.push_back(Where(file, endLine) + "star scores must rise: Star_1 <= Star_2 <= Star_3");
    if (!boardLine) {
        errors.push_back(Where(file, number) + "missing \"board\" and its rows");
    } else {
        // Refused cells were stored as "0", so a board whose only bubbles were faulty is reported
        // here too, as is one with no rows.
        bool any = false;
        for (auto& r : level.rows)
            for (auto& c : r) any = any || c != "0";
        if (!any) errors.push_back(Where(file, boardLine) + "the board holds no bubble");
    }
    return level;
}

std::vector<PropertySource> ParsePropertyText(const std::string& file, const std::string& text,
                                              std::vector<std::string>& errors) {
    static const int kRequired[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 102, 103, 104, 200};
    std::vector<PropertySource> items;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    std::set<int> ids;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = StripComment(raw);
        if (Trim(line).empty()) continue;
        std::vector<std::string> fields;
        // As with cells, an empty last piece is not produced: a line ending in '|' with nothing
        // after it counts 8 fields and is refused by the count.
        std::stringstream cells(line);
        std::string f;
        while (std::getline(cells, f, '|')) fields.push_back(Trim(f));
        std::string where = Where(file, number);
        if (fields.size() != 9) {
            errors.push_back(where + "expected 9 fields separated by '|' (ID | Name | NameKey | PropertyCount | "
                                     "MinLevel | Price | AffectKey | BuyCount | Icon), got " +
                             std::to_string(fields.size()));
            continue;
        }
        PropertySource p;
        p.line = number;
        long id, count, minLevel, buyCount;
        double price;
        // From here the first fault found ends the work on a line, except that both string keys
        // are checked before it is given up.
        if (!ParseInt(fields[0], id) || id < 1) { errors.push_back(where + "ID must be a positive whole number"); continue; }
        if (!ParseInt(fields[3], count) || count < 0) { errors.push_back(where + "PropertyCount must be a whole number, 0 or more"); continue; }
        if (!ParseInt(fields[4], minLevel) || minLevel < 1 || minLevel > 65534) { errors.push_back(where + "MinLevel must be 1 to 65534"); continue; }
        if (!ParseReal(fields[5], price) || price < 0) { errors.push_back(where + "Price must be a number, 0 or more"); continue; }
        if (!ParseInt(fields[7], buyCount) || buyCount < 0) { errors.push_back(where + "BuyCount must be a whole number, 0 or more"); continue; }
        bool keysOk = true;
        // Fields 2 and 6 are NameKey and AffectKey.
        for (int k : {2, 6}) {
            const std::string& key = fields[size_t(k)];
            bool ok = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            });
            if (!ok) {
                errors.push_back(where + (k == 2 ? "NameKey" : "AffectKey") + std::string(" must be a string key (a-z, 0-9, _)"));
                keysOk = false;
            }
        }
        if (!keysOk) continue;
        if (fields[1].empty()) { errors.push_back(where + "Name is empty"); continue; }
        // At least five characters means a name before ".png", and it keeps size() - 4 from
        // wrapping below zero on a shorter field.
        if (fields[8].size() < 5 || fields[8].compare(fields[8].size() - 4, 4, ".png") != 0) {
            errors.push_back(where + "Icon must name a sprite frame ending in .png");
            continue;
        }
        // The id is recorded only after the other checks pass, so a faulty line does not reserve
        // its id, and that id can still be reported as missing below.
        if (!ids.insert(int(id)).second) { errors.push_back(where + "item " + std::to_string(id) + " listed twice"); continue; }
        p.ID = int(id);
        p.Name = fields[1];
        p.NameKey = fields[2];
        p.PropertyCount = int(count);
        p.MinLevel = int(minLevel);
        p.Price = price;
        p.AffectKey = fields[6];
        p.BuyCount = int(buyCount);
        p.Icon = fields[8];
        items.push_back(p);
    }
    // One line for the whole table: what it lacks belongs to no line of it.
    const std::string needed = "items 1 to 13, 101 to 104 and 200";
    // With no accepted item, a single message stands in for a list of all the required ids.
    if (items.empty() && ids.empty()) {
        errors.push_back(file + ": the item table is empty; it must list " + needed);
        return items;
    }
    std::string missing;
    int count = 0;
    // The comma goes before each id but the first: without 7 and 200 the text reads "missing items
    // 7, 200". Ids outside the required list are accepted and not reported.
    for (int id : kRequired)
        if (!ids.count(id)) missing += (count++ ? ", " : "") + std::to_string(id);
    if (count) errors.push_back(file + ": missing item" + (count > 1 ? "s " : " ") + missing + " (it must list " + needed + ")");
    return items;
}

void CheckLevelSet(const std::vector<LevelSource>& levels, std::vector<std::string>& errors) {
    // Holds pointers into levels, which stays unchanged for the length of the call. The map's
    // ascending order is what the gap check below relies on.
    std::map<int, const LevelSource*> byNumber;
    for (const LevelSource& l : levels) {
        // No level number was read from this file; ParseLevelText has already reported that.
        if (!l.levelLine) continue;
        auto it = byNumber.find(l.level);
        if (it != byNumber.end()) {
            errors.push_back(Where(l.file, l.levelLine) + "level " + std::to_string(l.level) + " is also defined in " +
                             it->second->file);
            continue;
        }
        // The first file with a number keeps it, and each later one is reported against that file.
        byNumber[l.level] = &l;
    }
    int expected = 1;
    for (auto& entry : byNumber) {
        // With levels 1, 2 and 4, expected is 3 when 4 comes up, so level 3 is named as missing.
        // The loop stops there because expected would be out of step for every level after it.
        if (entry.first != expected) {
            errors.push_back(Where(entry.second->file, entry.second->levelLine) + "level " +
                             std::to_string(entry.first) + " follows a gap: level " + std::to_string(expected) +
                             " is missing");
            break;
        }
        ++expected;
    }
}

}  // namespace data
