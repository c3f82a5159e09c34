#pragma once
// Straight into a level, for development, tests and the "--level N" flag: the
// game screen of level N comes up over the running scene exactly as it does
// after the player has pressed start on the level's start dialog, on the
// profile in the writable directory and from the configuration database.
#include <string>

// Opens the game screen of `level`. Needs a running scene (call it after the
// application has launched). Nothing is spent: no life, no start item. False,
// with `error` saying why, when there is no running scene or the level is not
// one of the configuration database's levels; nothing changes then.
bool OpenLevelDirectly(int level, std::string& error);
// The same with the start items 101 to 104 in play as if bought (nothing is
// spent): a replay opens its level so.
bool OpenLevelDirectly(int level, const bool (&startItems)[4], std::string& error);

// How many levels the configuration database holds; 0 when it cannot be read.
int ConfiguredLevelCount();
