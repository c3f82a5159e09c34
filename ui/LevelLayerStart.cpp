// The level map's side of the start screen: the title over the start logo,
// opening the start screen, and giving way to the map.
#include "ui/LevelLayer.h"

void LevelLayer::ShowTitleUI() {}

void LevelLayer::ShowLoadUI() {}

void LevelLayer::ShowTitleAnim() {}

void LevelLayer::HideBg() {}
