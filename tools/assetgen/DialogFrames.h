#pragma once
// The frames of "game/dialog.plist", one group per family of dialogs: each
// group's file draws its own buttons, plates and icons into the shared sheet.
#include "tools/assetgen/SpriteSheet.h"

namespace assetgen {

void AddPreLevelDialogFrames(SheetDef& sheet);  // start dialog, start items, pre-level notice
void AddInLevelDialogFrames(SheetDef& sheet);   // pause, exit question, result
void AddBuyDialogFrames(SheetDef& sheet);       // buy and unlock offers, prop help
void AddInfoDialogFrames(SheetDef& sheet);      // shared buttons and panels, help, notice

}  // namespace assetgen
