#pragma once
// printf-style formatting into a std::string of whatever length it needs.
#include <cstdarg>
#include <string>

namespace eng {

std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringFormatV(const char* format, va_list args);

}  // namespace eng
