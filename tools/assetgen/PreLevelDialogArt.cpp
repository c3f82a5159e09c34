// Frames of the dialog sheet for the start dialog, its start items and the pre-level notice.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

namespace assetgen {

void AddPreLevelDialogFrames(SheetDef& sheet)
{
    (void)sheet;
}

}  // namespace assetgen
