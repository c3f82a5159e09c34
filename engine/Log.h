#pragma once
// The engine log: printf-style lines, no severity levels. Lines go to stderr and,
// when a sink is set (tests, the headless runner), to that sink as well.
#include <functional>
#include <string>

namespace eng {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every formatted line (without a trailing newline added). Pass an
// empty function to remove. Tests use it to read what was logged.
void SetLogSink(std::function<void(const std::string&)> sink);
// Silences stderr output (the sink still receives lines).
void SetLogQuiet(bool quiet);

}  // namespace eng
