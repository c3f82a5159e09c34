#include "tools/sim/ShotPlanner.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "bubbles/BubbleFlight.h"

namespace sim {

namespace {

// The board as the planner sees it: the colour of each occupied cell by board key.
using Cells = std::unordered_map<int, BubbleColor>;

Cells Snapshot() {
    Cells cells;
    for (const auto& e : BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary()->entries()) {
        auto* b = static_cast<BaseBubble*>(e.value);
        cells[BaseBubble::Key(b->getRow(), b->getCol())] = b->getbubbleColor();
    }
    return cells;
}

bool Matches(BubbleColor cell, BubbleColor shot) {
    if (cell == BubbleColor::None || shot == BubbleColor::None) return false;
    return cell == shot || cell == BubbleColor::Any || shot == BubbleColor::Any;
}

// Flood from (row, col) through the cells `step` accepts; keys in visiting order.
template <class Step>
std::vector<int> Flood(const std::vector<int>& seeds, const Cells& cells, Step step) {
    Util* util = Util::sharedUtil();
    std::vector<int> out;
    std::unordered_map<int, bool> seen;
    std::vector<int> todo = seeds;
    for (int k : seeds) seen[k] = true;
    while (!todo.empty()) {
        const int key = todo.back();
        todo.pop_back();
        out.push_back(key);
        int rows[6], cols[6];
        const int n = util->AroundCells(key / 11, key % 11, rows, cols);
        for (int i = 0; i < n; ++i) {
            const int k = BaseBubble::Key(rows[i], cols[i]);
            auto it = cells.find(k);
            if (it == cells.end() || seen[k] || !step(it->second)) continue;
            seen[k] = true;
            todo.push_back(k);
        }
    }
    return out;
}

struct Outcome {
    int group = 0;  // the shot and the bubbles of its colour it touches
    int burst = 0;
    int falls = 0;
    float blastValue = 0;
    bool blastsLeft = false;  // some blast bubble is still on the board
};

// What landing a shot of `color` at (row, col) would do.
Outcome Judge(int row, int col, BubbleColor color, const Cells& before) {
    Outcome o;
    Cells after = before;
    const int landing = BaseBubble::Key(row, col);
    after[landing] = color;
    std::vector<int> group = Flood({landing}, after, [color](BubbleColor c) { return Matches(c, color); });
    o.group = static_cast<int>(group.size());
    if (group.size() >= 3) {
        o.burst = static_cast<int>(group.size());
        for (int k : group) after.erase(k);
    }
    std::vector<int> top;
    for (int c = 0; c <= 10; ++c)
        if (after.count(c)) top.push_back(c);
    std::unordered_map<int, bool> held;
    for (int k : Flood(top, after, [](BubbleColor) { return true; })) held[k] = true;
    for (const auto& [k, c] : after)
        if (!held[k]) ++o.falls;

    Util* util = Util::sharedUtil();
    const BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    for (eng::Ref* r : *board->getBlastBubbleArray()) {
        auto* blast = static_cast<BlastBubble*>(r);
        if (blast->getFallen() || board->GetBubble(blast->getRow(), blast->getCol()) != blast) continue;
        o.blastsLeft = true;
        const int key = BaseBubble::Key(blast->getRow(), blast->getCol());
        if (!held[key]) {
            // Cut loose it falls and can never go off.
            o.blastValue += blast->getStarted() ? 400.0f : 150.0f;
            continue;
        }
        int rows[6], cols[6];
        const int n = util->AroundCells(blast->getRow(), blast->getCol(), rows, cols);
        int was = 0, now = 0;
        for (int i = 0; i < n; ++i) {
            const int k = BaseBubble::Key(rows[i], cols[i]);
            was += before.count(k) ? 1 : 0;
            now += (after.count(k) && held[k]) ? 1 : 0;
        }
        if (blast->getStarted())
            o.blastValue += 20.0f * static_cast<float>(was - now);  // loosening its hold
        else if (now < blast->getMaxAround())
            o.blastValue -= 60.0f;  // this shot would start its countdown
    }
    return o;
}

}  // namespace

bool PlanShot(const eng::Vec2& start, BubbleColor color, BotRandom& tieBreak, PlannedShot& out, float cone) {
    const BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    const float reach = 400.0f * Util::sharedUtil()->getScaleX();
    const Cells cells = Snapshot();
    std::vector<PlannedShot> best;
    float bestValue = -1e9f;
    std::unordered_map<int, Outcome> outcomes;
    for (float a = -cone; a <= cone + 1e-3f; a += 2.5f) {
        const float rad = a * 3.1415926f / 180.0f;
        PlannedShot shot;
        shot.angle = a;
        shot.target = start + eng::Vec2(std::sin(rad), std::cos(rad)) * reach;
        BubbleFlight::Trace(start, shot.target, shot.row, shot.col);
        if (shot.row < 0 || shot.col < 0 || board->IsHaveBubble(shot.row, shot.col)) continue;
        // Neighbouring angles mostly land on one cell: judge each cell once.
        const int key = BaseBubble::Key(shot.row, shot.col);
        auto judged = outcomes.find(key);
        if (judged == outcomes.end()) judged = outcomes.emplace(key, Judge(shot.row, shot.col, color, cells)).first;
        const Outcome& o = judged->second;
        shot.burst = o.burst;
        shot.falls = o.falls;
        // Bursts first, bigger ones better, and while blast bubbles are on the
        // board those that cut the most loose; otherwise keep the board shallow.
        const float fallWeight = o.blastsLeft ? 15.0f : 0.0f;
        shot.value = o.burst >= 3 ? 100.0f + 10.0f * static_cast<float>(o.burst) + fallWeight * static_cast<float>(o.falls) -
                                         static_cast<float>(shot.row)
                                   : static_cast<float>(o.group) - 0.5f * static_cast<float>(shot.row);
        shot.value += o.blastValue;
        if (shot.value > bestValue + 1e-3f) {
            bestValue = shot.value;
            best.clear();
        }
        if (std::fabs(shot.value - bestValue) <= 1e-3f) best.push_back(shot);
    }
    if (best.empty()) return false;
    out = best[static_cast<size_t>(tieBreak.Pick(static_cast<int>(best.size())))];
    return true;
}

}  // namespace sim
