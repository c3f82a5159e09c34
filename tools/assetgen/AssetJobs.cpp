/*
 * Gathers the jobs of every area into one list, in the order of the calls. The desktop icons form
 * a separate list that AllJobs leaves out, so a caller needing both must ask for both.
 */
#include "tools/assetgen/AssetJobs.h"

namespace assetgen {

std::vector<Job> AllJobs()
{
    std::vector<Job> jobs;
    // Longest first, so parallel runs end together.
    AddMusicJobs(jobs);
    AddWorldMapJobs(jobs);
    AddBubbleSheetJobs(jobs);
    AddGameSheetJobs(jobs);
    AddDialogSheetJobs(jobs);
    AddStartScreenJobs(jobs);
    AddLevelMapJobs(jobs);
    AddGiftSheetJobs(jobs);
    AddTeachSheetJobs(jobs);
    AddFontJobs(jobs);
    AddParticleJobs(jobs);
    AddAnimationJobs(jobs);
    AddSoundJobs(jobs);
    return jobs;
}

std::vector<Job> DesktopJobs() {
    std::vector<Job> jobs;
    AddIconJobs(jobs);
    return jobs;
}

}  // namespace assetgen
