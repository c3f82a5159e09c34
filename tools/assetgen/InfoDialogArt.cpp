// Frames of the dialog sheet for the buttons and panels every dialog shares, the help pages and the notice.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

namespace assetgen {

void AddInfoDialogFrames(SheetDef& sheet)
{
    (void)sheet;
}

}  // namespace assetgen
