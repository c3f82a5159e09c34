#pragma once
// The texts the rules hand to screens (the lives bar's words for a thousand,
// the buying notices) come from the game's string table, which lives with the
// screens. The level map installs the lookup when the game starts; until then
// a key answers itself, with a log line, so a missing table is visible.
#include <functional>
#include <string>

using TextLookup = std::function<std::string(const char* key)>;

void SetGameTextLookup(TextLookup lookup);
bool HasGameTextLookup();
// The text of `key`: the installed lookup's, or the key itself when none is
// installed or the table has no such key.
std::string GameText(const char* key);
