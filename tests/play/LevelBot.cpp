/*
 * Rates each direction the cannon can shoot in against a snapshot of the board. ChooseAim reads
 * the board once into a Grid, walks the angles from left to right and lets BubbleFlight::Trace
 * find the landing cell. Judge then plays the burst on its own copy of the Grid, and Value folds
 * group, drops and row into one number to compare. The real board is only read, and nothing is
 * kept between calls.
 */
#include "tests/play/LevelBot.h"

#include <cmath>
#include <set>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"
#include "engine/Containers.h"
#include "gameplay/GameView.h"
#include "engine/Layer.h"

namespace play {
namespace {

constexpr float kCone = 69.5f;  // inside the 70-degree limit, where moves still aim
// From -69.5 to 69.5 this makes 557 angles.
constexpr float kStep = 0.25f;
constexpr int kRows = 20, kCols = 11;

struct Grid {
    // 0 empty, else type * 16 + colour
    int cell[kRows][kCols] = {};
    bool Has(int r, int c) const { return r >= 0 && r < kRows && c >= 0 && c < kCols && cell[r][c] != 0; }
};

Grid ReadBoard() {
    Grid g;
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (auto* b = board->getBubbleDictionary()->get<BaseBubble>(r * 11 + c))
                g.cell[r][c] = static_cast<int>(b->getbubbleType()) * 16 + static_cast<int>(b->getbubbleColor());
    return g;
}

// Fills only the first n entries and returns n. For column 3, an even row touches columns 2 and 3
// in the rows above and below, an odd row 3 and 4. Odd rows have ten cells, so column 10 is left
// out there.
int Neighbours(int r, int c, int rows[6], int cols[6]) {
    // Odd rows sit half a cell to the right.
    const int shift = r % 2 == 0 ? -1 : 0;
    const int dr[6] = {0, 0, -1, -1, 1, 1};
    const int dc[6] = {-1, 1, shift, shift + 1, shift, shift + 1};
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        int rr = r + dr[i], cc = c + dc[i];
        if (rr < 0 || rr >= kRows || cc < 0 || cc >= kCols) continue;
        if (rr % 2 == 1 && cc > 9) continue;
        rows[n] = rr;
        cols[n] = cc;
        ++n;
    }
    return n;
}

// The same-coloured plain group the shot joins at (row, col), and what drops when it bursts.
void Judge(const Grid& board, int row, int col, int shotCode, int& group, int& drops) {
    group = 0;
    drops = 0;
    // A trace without a landing cell keeps group 0 and rates 1 with row -1, below any real
    // landing, which rates at least 981.
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
    Grid g = board;
    g.cell[row][col] = shotCode;
    std::vector<std::pair<int, int>> stack{{row, col}};
    std::set<std::pair<int, int>> seen{{row, col}};
    while (!stack.empty()) {
        auto [r, c] = stack.back();
        stack.pop_back();
        ++group;
        int rs[6], cs[6];
        for (int i = 0, n = Neighbours(r, c, rs, cs); i < n; ++i)
            if (g.cell[rs[i]][cs[i]] == shotCode && seen.insert({rs[i], cs[i]}).second) stack.push_back({rs[i], cs[i]});
    }
    if (group < 3) return;
    // The burst cells go first, so that they cannot hold anything up in the search from row 0.
    for (auto [r, c] : seen) g.cell[r][c] = 0;
    // What is still held from row 0 stays.
    std::set<std::pair<int, int>> held;
    for (int c = 0; c < kCols; ++c)
        if (g.Has(0, c)) stack.push_back({0, c}), held.insert({0, c});
    while (!stack.empty()) {
        auto [r, c] = stack.back();
        stack.pop_back();
        int rs[6], cs[6];
        for (int i = 0, n = Neighbours(r, c, rs, cs); i < n; ++i)
            if (g.Has(rs[i], cs[i]) && held.insert({rs[i], cs[i]}).second) stack.push_back({rs[i], cs[i]});
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) drops += g.Has(r, c) && !held.count({r, c});
}

// A burst of 3 with 2 drops in row 5 gives 1,008,995; a pair in row 4 gives 1,996, so no pair
// outranks a burst.
long Value(const Aim& a) {
    // Bursts first, weighted by what falls; then pairs; higher up breaks ties.
    if (a.group >= 3) return 1'000'000L + 1000L * (a.group + 3 * a.drops) - a.row;
    return 1000L * a.group - a.row;
}

}  // namespace

eng::Vec2 PointOnRay(float angle, float distance) {
    const float rad = angle * 3.14159265f / 180.0f;
    return CannonPoint() + eng::Vec2(std::sin(rad), std::cos(rad)) * distance;
}

bool ChooseAim(Aim& out, const std::vector<eng::Rect>& avoid) {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    BaseBubble* shot = board->getCurrentReadyBubble();
    eng::Layer* page = GameView::sharedGameView()->getGamePageLayer();
    if (!shot || !page) return false;
    const Grid grid = ReadBoard();
    const int shotCode = static_cast<int>(shot->getbubbleType()) * 16 + static_cast<int>(shot->getbubbleColor());
    bool found = false;
    for (float a = -kCone; a <= kCone + 1e-3f; a += kStep) {
        // Despite its name this is the absolute sine. At 69.5 degrees it is about 0.937, which
        // cuts the reach to about 310 and keeps the point 290 to the side.
        const float rad = std::fabs(std::sin(a * 3.14159265f / 180.0f));
        // Far enough for a clear angle, inside the window and under the top bar.
        const float reach = rad > 1e-3f ? std::fmin(420.0f, 290.0f / rad) : 420.0f;
        Aim aim;
        aim.angle = a;
        aim.to = PointOnRay(a, reach);
        float start = reach * 0.6f;
        aim.from = PointOnRay(a, start);
        for (const eng::Rect& r : avoid)
            while ((r.containsPoint(aim.from) || r.containsPoint(aim.to)) && start < reach) {
                start += 10;
                aim.from = PointOnRay(a, start);
            }
        // The trace works in the page's coordinates, so the page's position is taken off the
        // design point.
        BubbleFlight::Trace(shot->getPosition(), aim.to - page->getPosition(), aim.row, aim.col);
        Judge(grid, aim.row, aim.col, shotCode, aim.group, aim.drops);
        // Only a strictly better value replaces the choice, so the leftmost of equal aims stays.
        if (!found || Value(aim) > Value(out)) {
            out = aim;
            found = true;
        }
    }
    return found;
}

}  // namespace play
