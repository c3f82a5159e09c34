/*
 * Measures the printf-style output first, then writes it into a buffer of that length plus the
 * terminator; empty or failed formatting gives an empty string.
 */
#include "engine/StringFormat.h"

#include <cstdio>
#include <vector>

namespace eng {

std::string StringFormatV(const char* format, va_list args) {
    // vsnprintf uses up the list it reads, so the measuring pass takes a copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string StringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = StringFormatV(format, args);
    va_end(args);
    return out;
}

}  // namespace eng
