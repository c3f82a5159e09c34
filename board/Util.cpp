#include "board/Util.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/BaseDataBoard.h"
#include "board/PointObject.h"
#include "board/RowColObject.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Touch.h"
#include "progress/GameClock.h"

namespace {

Util* g_util = nullptr;

// Remainder of truncating division: -1 for negative odd rows.
inline int RowParity(int row) { return row % 2; }

// Container boundaries and rim heights in design pixels.
constexpr float kContainerEdges[4] = {140, 255, 385, 500};
constexpr float kContainerRims[5] = {103, 92, 88, 92, 103};

}  // namespace

Util* Util::sharedUtil() {
    if (!g_util) g_util = new Util();
    return g_util;
}

void Util::ResetForTest() {
    if (g_util) g_util->release();
    g_util = nullptr;
}

void Util::InitData() { InitData(eng::Director::getInstance()->getWinSize()); }

void Util::InitData(const eng::Size& windowSize) {
    Size = windowSize;
    ScaleX = windowSize.width / 640.0f;
    ScaleY = windowSize.height / 960.0f;
    Scale = ScaleX < ScaleY ? ScaleX : ScaleY;
    CoordinateScaleX = ScaleX;
    CoordinateScaleY = ScaleY;
    CoordinateScale = Scale;
    FontScaleX = ScaleX;
    FontScaleY = ScaleY;
    FontScale = Scale;
}

eng::Vec2 Util::GetCenter(const eng::Node* node) const {
    if (!node) return {0, 0};
    const eng::Size& s = node->getContentSize();
    return {s.width / 2, s.height / 2};
}

eng::RefString* Util::TimeLongToChar(int seconds) const {
    int minutes = seconds / 60;
    int s = seconds % 60;
    char buf[32];
    if (s > 9)
        std::snprintf(buf, sizeof buf, "%d:%d", minutes, s);
    else
        std::snprintf(buf, sizeof buf, "%d:0%d", minutes, s);
    return eng::RefString::create(buf);
}

namespace {
long g_runSeed = 0;
bool g_clockFree = false;
}  // namespace

void Util::SetRunSeed(long seed) { g_runSeed = seed; }

void Util::SetClockFreeDraws(bool on) { g_clockFree = on; }

int Util::getRandomNumber(int n) {
    if (g_clockFree) return getRandomNumberNoSrand(n);
    // Seconds of the game clock, so a set clock fixes the run; the run's seed
    // is mixed in so that two seeds on the same clock still play differently.
    const long seconds = static_cast<long>(GameClock::NowMillis() / 1000);
    srand48(static_cast<long>(static_cast<unsigned long>(seconds) + static_cast<unsigned long>(g_runSeed) * 1000003UL));
    return getRandomNumberNoSrand(n);
}

int Util::getRandomNumberNoSrand(int n) {
    if (n <= 0) return 0;  // a modulo by zero would be undefined; there is nothing to choose from
    return static_cast<int>(lrand48() % n);
}

bool Util::IsClickNode(eng::Node* node, eng::Touch* touch) const {
    if (!node || !touch || !node->isVisible()) return false;
    eng::Vec2 p = node->convertTouchToNodeSpace(touch);
    const eng::Size& s = node->getContentSize();
    return eng::Rect(0, 0, s.width, s.height).containsPoint(p);
}

int Util::GetNumStrCount(const char* text) {
    if (!text || !*text) return 0;
    return static_cast<int>(std::strlen(text));
}

void Util::Split(const char* text, const char* delimiters, std::vector<std::string>& out) {
    if (!text || !*text) return;
    std::string s(text);
    std::string delims = delimiters ? delimiters : "";
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find_first_of(delims, start);
        if (end == std::string::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

float Util::GetTopLine() const { return Size.height - 60.0f * ScaleY; }

eng::Vec2 Util::GetBubbleCCPoint(int row, int col) const {
    // Integer arithmetic inside the brackets, then the float product. The
    // vertical grid is scaled by the horizontal factor so the board keeps its
    // proportions; only the top margin follows the vertical factor.
    float x = static_cast<float>(58 * col + 29 * RowParity(row) + 30) * CoordinateScaleX;
    double y = static_cast<double>(GetTopLine()) -
               (static_cast<double>(row) * 58.0 * kRowFactor + 29.0) * static_cast<double>(CoordinateScaleX);
    return {x, static_cast<float>(y)};
}

void Util::GetRowColByPos(int x, int y, int& row, int& col) const {
    double r = 29.0 * static_cast<double>(ScaleX);
    double D = 2.0 * r;
    int d = static_cast<int>(GetTopLine() - static_cast<float>(y));
    row = static_cast<int>((d - r) / (D * kRowFactor) + 0.5);
    int p = RowParity(row);
    // One design pixel left of the centre formula's offset (29 here, 30 there):
    // a centre still maps back to its own cell.
    col = static_cast<int>((x - p * r - r) / D + 0.5);
    if (p == 1 && !IsValidPos(row, col)) col -= 1;
}

RowColObject* Util::GetRowColByPos(int x, int y) const {
    int row = 0, col = 0;
    GetRowColByPos(x, y, row, col);
    return RowColObject::create(row, col);
}

bool Util::IsValidPos(int row, int col) const {
    int current = BaseDataBoard::sharedBaseDataBoard()->getCurrentRow();
    return col >= 0 && row >= 0 && row <= current && col < 11 - RowParity(row);
}

int Util::AroundCells(int row, int col, int rows[6], int cols[6]) const {
    if (!IsValidPos(row, col)) return 0;
    int c2 = RowParity(row) != 0 ? col + 1 : col - 1;
    const int cand[6][2] = {{row, col - 1}, {row, col + 1}, {row - 1, col},
                            {row + 1, col}, {row - 1, c2},  {row + 1, c2}};
    int n = 0;
    for (const auto& c : cand) {
        if (IsValidPos(c[0], c[1])) {
            rows[n] = c[0];
            cols[n] = c[1];
            ++n;
        }
    }
    return n;
}

void Util::AroundChoice(int row, int col, eng::RefArray* out) const {
    if (!out) return;
    int rows[6], cols[6];
    int n = AroundCells(row, col, rows, cols);
    for (int i = 0; i < n; ++i) out->addObject(RowColObject::create(rows[i], cols[i]));
}

bool Util::IsTopHasBubble(const eng::Vec2& point) const {
    int row = 0, col = 0;
    GetRowColByPos(static_cast<int>(point.x), static_cast<int>(point.y), row, col);
    if (col <= 0 || col > 9 - RowParity(row)) return true;
    const BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    int other = RowParity(row) != 0 ? col + 1 : col - 1;
    return board->IsHaveBubble(row - 1, col) && board->IsHaveBubble(row - 1, other);
}

bool Util::IsCollisionWithBubble(const eng::Vec2& c, float r1, const eng::Vec2& p, float r2, int mode) const {
    float dx = c.x - p.x;
    float dy = c.y - p.y;
    float d2 = dx * dx + dy * dy;
    float s = r1 + r2;
    if (mode != 1) return d2 < s * s;
    if (!(d2 < s * s)) return false;
    if (IsTopHasBubble(p)) return true;
    // A cell not held from above: the moving bubble has to come 10 pixels
    // closer, which lets a shot slip into a gap between two bubbles.
    float inner = s - 10.0f * ScaleX;
    return d2 < inner * inner;
}

bool Util::IsCollisionWithBorder(const eng::Vec2& point) const {
    // 29 unscaled pixels on every screen size.
    return point.x < 29.0f || point.x > Size.width - 29.0f;
}

int Util::GetBubbleContainer(float x) const {
    int i = 0;
    while (i < 4 && x >= kContainerEdges[i] * ScaleX) ++i;
    return i;
}

bool Util::IsContainerTop(float x, float y) const {
    return y > kContainerRims[GetBubbleContainer(x)] * ScaleY;
}

float Util::GetRotationAngle(const eng::Vec2& from, const eng::Vec2& to) {
    // In double: the C library's double atan2 gives the same bits on every
    // processor, its float one does not (ARM's and x86-64's differ in the last
    // bit for some aims), and the aim decides where a shot goes.
    return static_cast<float>(std::atan2(double(to.x - from.x), double(to.y - from.y)) * 180.0 / 3.1415926);
}

eng::RefArray* Util::GetLinePoint(const eng::Vec2& target, const eng::Vec2& start, float angle) const {
    (void)angle;  // the trace follows the target; the angle is only passed along
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    const float step = 9.0f * ScaleX;
    eng::Vec2 d = (target - start).normalized();
    eng::Vec2 p = start;
    std::vector<eng::Vec2> traced;
    // A guard against a degenerate direction that would never meet anything.
    const int kMaxSteps = 4000;
    for (int i = 0; i < kMaxSteps; ++i) {
        bool stop = false;
        if (IsCollisionWithBorder(p)) {
            if (board->getIsUsedLineProperty())
                d.x = -d.x;
            else
                stop = true;  // without the long line, the line ends at the first wall
        }
        p += d * step;
        if (board->IsCollision(p, 1)) stop = true;
        traced.push_back(p);
        if (stop) break;
    }

    eng::RefArray* out = eng::RefArray::create();
    // The line starts about 72 scaled pixels in front of the cannon bubble.
    size_t first = traced.size() < 8 ? traced.size() : 8;
    size_t left = traced.size() - first;
    if (left <= 1) {
        if (left == 1) out->addObject(PointObject::create(traced.back()));
        return out;
    }
    std::vector<eng::Vec2> kept;
    for (size_t i = first; i < traced.size(); i += 4) kept.push_back(traced[i]);
    int row = 0, col = 0;
    GetRowColByPos(static_cast<int>(traced.back().x), static_cast<int>(traced.back().y), row, col);
    if (kept.back().y > GetBubbleCCPoint(row, col).y) kept.pop_back();
    for (const auto& k : kept) out->addObject(PointObject::create(k));
    return out;
}
