#pragma once
// The generator's work list: every job names the files it writes, so the
// build's list of outputs and the files actually written can be compared.
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class OutputDir;

struct Job {
    std::string name;
    std::vector<std::string> outputs;  // relative to the asset root
    std::function<bool(OutputDir&)> run;
};

// Each area of the game adds its own jobs.
void AddSoundJobs(std::vector<Job>& jobs);
void AddMusicJobs(std::vector<Job>& jobs);
void AddFontJobs(std::vector<Job>& jobs);
void AddBubbleSheetJobs(std::vector<Job>& jobs);
void AddStartScreenJobs(std::vector<Job>& jobs);
void AddWorldMapJobs(std::vector<Job>& jobs);
void AddGameSheetJobs(std::vector<Job>& jobs);
void AddDialogSheetJobs(std::vector<Job>& jobs);
void AddParticleJobs(std::vector<Job>& jobs);
void AddAnimationJobs(std::vector<Job>& jobs);
void AddLevelMapJobs(std::vector<Job>& jobs);   // map/level.plist, game/base.plist, map/level.tmx
void AddGiftSheetJobs(std::vector<Job>& jobs);  // game/gifts.plist: the reward dialogs
void AddTeachSheetJobs(std::vector<Job>& jobs);  // game/teach.plist: the lessons

std::vector<Job> AllJobs();
// The files the desktop reads, not the game (icons/bubbles-<size>.png): plain
// PNGs, written apart from the game's scrambled assets (--desktop).
void AddIconJobs(std::vector<Job>& jobs);
std::vector<Job> DesktopJobs();

}  // namespace assetgen
