#pragma once
// Texts from the string table that take a number ("vacant_info", "lianji_count")
// are formats written outside the program; they are filled in only when their one
// conversion is an integer one, so a broken table cannot misread memory.
#include <string>

// `format` with its single %d (or %i) replaced by `value`; "%%" is kept as "%".
// Any other conversion, or more than one, is reported in the log and the text
// is shown as it stands followed by the number.
std::string FormatWithInt(const char* format, int value);
