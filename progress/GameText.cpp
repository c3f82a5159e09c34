/*
 * Holds one replaceable lookup and falls back to the key, with a log line, when no text comes
 * back.
 */
#include "progress/GameText.h"

#include "engine/Log.h"

namespace {
// Built on first use, so it exists whether a setter or a reader comes first.
TextLookup& Installed() {
    static TextLookup lookup;
    return lookup;
}
}  // namespace

void SetGameTextLookup(TextLookup lookup) { Installed() = std::move(lookup); }

bool HasGameTextLookup() { return static_cast<bool>(Installed()); }

std::string GameText(const char* key) {
    if (!key) return "";
    if (!Installed()) {
        eng::Log("text %s asked before the string table is installed", key);
        return key;
    }
    std::string text = Installed()(key);
    if (text.empty()) {
        eng::Log("text %s is not in the string table", key);
        return key;
    }
    return text;
}
