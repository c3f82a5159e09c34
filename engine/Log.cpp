#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/StringFormat.h"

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
    // Many messages already end in a newline; the sink gets the text without it.
    std::string text = StringFormatV(format, args);
    va_end(args);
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
