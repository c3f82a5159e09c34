// Frames of the dialog sheet for the pause dialog, the exit question and the result dialog.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

namespace assetgen {

void AddInLevelDialogFrames(SheetDef& sheet)
{
    (void)sheet;
}

}  // namespace assetgen
