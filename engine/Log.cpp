#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {
namespace {
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
bool& Quiet() {
    static bool quiet = false;
    return quiet;
}
}  // namespace

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    // Many messages already end in a newline; the sink gets the text without it.
    std::string text = line;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Image decoding may log from helper threads.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (Sink()) Sink()(text);
    if (!Quiet()) std::fprintf(stderr, "%s\n", text.c_str());
}

void SetLogSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }
void SetLogQuiet(bool quiet) { Quiet() = quiet; }

}  // namespace eng
