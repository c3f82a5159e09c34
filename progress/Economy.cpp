#include "progress/Economy.h"

namespace economy {

int LoginRewardDiamonds(int) { return 0; }

}  // namespace economy
