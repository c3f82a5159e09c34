/*
 * Substitutes the number by scanning the text by hand, so the table's text never acts as a printf
 * format.
 */
#include "board/TextFormat.h"

#include <cstring>

#include "engine/Log.h"

std::string FormatWithInt(const char* format, int value) {
    const std::string number = std::to_string(value);
    if (!format) return number;
    std::string out;
    int conversions = 0;
    bool bad = false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        char next = p[1];
        if (next == '%') {
            out += '%';
            ++p;
        } else if (next == 'd' || next == 'i') {
            out += number;
            ++conversions;
            ++p;
        } else {
            // A trailing lone % also lands here, because next is then the terminator.
            bad = true;
            break;
        }
    }
    // Zero conversions pass, without the number; "%d/%d" with 5 gives "%d/%d 5".
    if (bad || conversions > 1) {
        eng::Log("text format \"%s\" does not take one integer; shown as it stands", format);
        return std::string(format) + " " + number;
    }
    return out;
}
