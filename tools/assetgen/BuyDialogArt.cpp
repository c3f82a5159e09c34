// Frames of the dialog sheet for the buy and unlock offers and the prop help list.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

namespace assetgen {

void AddBuyDialogFrames(SheetDef& sheet)
{
    (void)sheet;
}

}  // namespace assetgen
