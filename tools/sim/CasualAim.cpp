#include "tools/sim/CasualAim.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"
#include "bubbles/NormalBubble.h"

namespace sim {

namespace {

constexpr float kStep = 1.0f;  // degrees between the angles looked at
constexpr float kPi = 3.1415926f;

// The colours a person can read off the board by cell key: a bubble under
// fog shows none.
using Seen = std::unordered_map<int, BubbleColor>;

Seen LookAtBoard(std::unordered_set<int>& cursed) {
    Seen seen;
    for (const auto& e : BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary()->entries()) {
        auto* b = static_cast<BaseBubble*>(e.value);
        auto* plain = dynamic_cast<NormalBubble*>(b);
        const bool fogged = plain && plain->getFogSprite();
        const int key = BaseBubble::Key(b->getRow(), b->getCol());
        seen[key] = fogged ? BubbleColor::None : b->getbubbleColor();
        if (b->getbubbleType() == BubbleType::Cursed) cursed.insert(key);
    }
    return seen;
}

bool NextToACurse(int row, int col, const std::unordered_set<int>& cursed) {
    if (cursed.empty()) return false;
    int rows[6], cols[6];
    const int n = Util::sharedUtil()->AroundCells(row, col, rows, cols);
    for (int i = 0; i < n; ++i)
        if (cursed.count(BaseBubble::Key(rows[i], cols[i]))) return true;
    return false;
}

bool SameColour(BubbleColor cell, BubbleColor want) {
    if (cell == BubbleColor::None || want == BubbleColor::None) return false;
    return cell == want || cell == BubbleColor::Any;
}

// The group of `color` a bubble landing at `landing` would join, as far as it can be seen.
int VisibleGroup(int landing, BubbleColor color, const Seen& seen) {
    Util* util = Util::sharedUtil();
    std::unordered_set<int> group{landing};
    std::vector<int> todo{landing};
    while (!todo.empty()) {
        const int key = todo.back();
        todo.pop_back();
        int rows[6], cols[6];
        const int n = util->AroundCells(key / 11, key % 11, rows, cols);
        for (int i = 0; i < n; ++i) {
            const int k = BaseBubble::Key(rows[i], cols[i]);
            auto it = seen.find(k);
            if (it == seen.end() || group.count(k) || !SameColour(it->second, color)) continue;
            group.insert(k);
            todo.push_back(k);
        }
    }
    return static_cast<int>(group.size());
}

int BestVisibleGroup(int row, int col, BubbleColor shot, const Seen& seen) {
    const int landing = BaseBubble::Key(row, col);
    if (shot != BubbleColor::Any) return VisibleGroup(landing, shot, seen);
    // A rainbow joins whichever neighbouring colour makes the most.
    int best = 1;
    int rows[6], cols[6];
    const int n = Util::sharedUtil()->AroundCells(row, col, rows, cols);
    for (int i = 0; i < n; ++i) {
        auto it = seen.find(BaseBubble::Key(rows[i], cols[i]));
        if (it == seen.end() || it->second == BubbleColor::None) continue;
        if (it->second == BubbleColor::Any) return std::max(best, 2);
        best = std::max(best, VisibleGroup(landing, it->second, seen));
    }
    return best;
}

struct Window {
    float from = 0, to = 0;  // the angles that reach the cell along one kind of path
    bool bank = false;
    int row = -1, col = -1;
};

}  // namespace

AimStyle CasualStyle() {
    AimStyle s;
    s.spread = CasualAim::kAimSpread;
    s.maxMiss = CasualAim::kMaxMiss;
    return s;
}

AimStyle BeginnerStyle() {
    AimStyle s;
    s.spread = 3.0f;
    s.maxMiss = 8.0f;
    s.banks = false;
    s.parksHigh = false;
    return s;
}

bool PlainlyBetter(const CasualChoice& cannon, const CasualChoice& waiting) {
    if (waiting.group >= 3 && cannon.group < 3) return true;
    return waiting.group >= 3 && waiting.group >= cannon.group + 3;
}

void TraceAngle(const eng::Vec2& start, float angle, int& row, int& col, bool& bank) {
    const float rad = angle * kPi / 180.0f;
    const eng::Vec2 dir(std::sin(rad), std::cos(rad));
    const float reach = 400.0f * Util::sharedUtil()->getScaleX();
    const eng::Vec2 end = BubbleFlight::Trace(start, start + dir * reach, row, col);
    // The trace moves in equal steps along the aim until a wall turns it: an
    // end off the line of aim is a rebound. (A wall is met only past 15
    // degrees or so, and the step after it already leaves the line by
    // several pixels, so the pixel's tolerance never mistakes one for none.)
    const eng::Vec2 d = end - start;
    bank = std::fabs(d.x * dir.y - d.y * dir.x) > 1.0f;
}

bool CasualAim::BankSeen(float angle) const {
    for (float a : banksSeen_)
        if (std::fabs(a - angle) <= kBankRecall) return true;
    return false;
}

void CasualAim::Saw(float fired, bool banked, bool burst) {
    if (banked && burst && !BankSeen(fired)) banksSeen_.push_back(fired);
}

float CasualAim::Misjudge(float intended) {
    const float miss = std::clamp(static_cast<float>(rng_.Normal()) * style_.spread, -style_.maxMiss, style_.maxMiss);
    // The cannon stops at 70 degrees; a hand that slips past that fires along the edge.
    return std::clamp(intended + miss, -69.5f, 69.5f);
}

bool CasualAim::Choose(const eng::Vec2& start, BubbleColor color, CasualChoice& out) {
    const BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    // Sweep the cone and keep the runs of neighbouring angles that land on one
    // cell the same way: a person aims at the middle of such a window.
    std::vector<Window> windows;
    for (float a = -kCone; a <= kCone + 1e-3f; a += kStep) {
        int row = -1, col = -1;
        bool bank = false;
        TraceAngle(start, a, row, col, bank);
        if (row < 0 || col < 0 || board->IsHaveBubble(row, col)) continue;
        if (bank && (!style_.banks || !BankSeen(a))) continue;
        if (!windows.empty()) {
            Window& last = windows.back();
            if (last.row == row && last.col == col && last.bank == bank && a - last.to <= kStep + 1e-3f) {
                last.to = a;
                continue;
            }
        }
        windows.push_back(Window{a, a, bank, row, col});
    }
    if (windows.empty()) return false;
    std::unordered_set<int> cursed;
    const Seen seen = LookAtBoard(cursed);
    float bestValue = -1e9f;
    for (const Window& w : windows) {
        const int group = BestVisibleGroup(w.row, w.col, color, seen);
        // A burst it can see first, a bigger one better; then a pair to build
        // on; otherwise park it high. The jitter is a person's eye: near
        // enough choices are not told apart.
        float value = group >= 3 ? 100.0f + 5.0f * static_cast<float>(group)
                    : group == 2 ? 40.0f
                    : style_.parksHigh ? -static_cast<float>(w.row)
                                       : 0.0f;
        // Coming to rest beside a cursed bubble sets off its curse, whose relief
        // costs a prop: a last resort.
        if (NextToACurse(w.row, w.col, cursed)) value -= 300.0f;
        // A narrow window is hard to hit, and a person knows it.
        value += std::min(w.to - w.from, 4.0f);
        value += static_cast<float>(rng_.Uniform()) * 8.0f;
        if (value > bestValue) {
            bestValue = value;
            out.angle = 0.5f * (w.from + w.to);
            out.bank = w.bank;
            out.row = w.row;
            out.col = w.col;
            out.group = group;
        }
    }
    return true;
}

}  // namespace sim
