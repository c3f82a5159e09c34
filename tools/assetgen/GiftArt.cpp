// The sheet "game/gifts.plist": the daily login reward and the card-flip reward.
#include "tools/assetgen/AssetJobs.h"

namespace assetgen {

void AddGiftSheetJobs(std::vector<Job>& jobs)
{
    (void)jobs;
}

}  // namespace assetgen
