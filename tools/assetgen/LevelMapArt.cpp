// The level map's own art: the sheet "map/level.plist" (level buttons, stars,
// digits, gates, the marker, the settings panel and the map's buttons), the
// sheet "game/base.plist" (the lives bar and the currency icons every screen
// shares) and the tiled map "map/level.tmx" that places the buttons.
#include "tools/assetgen/AssetJobs.h"

namespace assetgen {

void AddLevelMapJobs(std::vector<Job>& jobs)
{
    (void)jobs;
}

}  // namespace assetgen
