#pragma once
// Screen scale factors and the geometry of the board: cell <-> screen position,
// valid cells, neighbours, the collision tests every rule is built on, the
// containers under the board, and a few small helpers (random draws, text).
// All geometry is laid out for a 640 x 960 design screen.
#include <string>
#include <vector>

#include "engine/Containers.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Node;
struct Touch;
}

class RowColObject;

class Util : public eng::Ref {
public:
    // Bubble radius and the exact row-spacing factor of the grid (rows are
    // 58 * kRowFactor = 50.214 design pixels apart).
    static constexpr int kRadius = 29;
    static constexpr double kRowFactor = 0.8657598394923444;

    static Util* sharedUtil();
    // Tests: back to the first-use state.
    static void ResetForTest();

    // Reads the window size from the director and derives every scale factor.
    void InitData();
    // Same, from a given window size (headless tools and tests).
    void InitData(const eng::Size& windowSize);

    virtual const eng::Size& getSize() const { return Size; }
    virtual void setSize(const eng::Size& v) { Size = v; }
    virtual float getScaleX() const { return ScaleX; }
    virtual void setScaleX(float v) { ScaleX = v; }
    virtual float getScaleY() const { return ScaleY; }
    virtual void setScaleY(float v) { ScaleY = v; }
    virtual float getScale() const { return Scale; }
    virtual void setScale(float v) { Scale = v; }
    virtual float getCoordinateScaleX() const { return CoordinateScaleX; }
    virtual void setCoordinateScaleX(float v) { CoordinateScaleX = v; }
    virtual float getCoordinateScaleY() const { return CoordinateScaleY; }
    virtual void setCoordinateScaleY(float v) { CoordinateScaleY = v; }
    virtual float getCoordinateScale() const { return CoordinateScale; }
    virtual void setCoordinateScale(float v) { CoordinateScale = v; }
    virtual float getFontScaleX() const { return FontScaleX; }
    virtual void setFontScaleX(float v) { FontScaleX = v; }
    virtual float getFontScaleY() const { return FontScaleY; }
    virtual void setFontScaleY(float v) { FontScaleY = v; }
    virtual float getFontScale() const { return FontScale; }
    virtual void setFontScale(float v) { FontScale = v; }

    // ---- small helpers ----
    eng::Vec2 GetCCPoint(float x, float y) const { return {x * CoordinateScaleX, y * CoordinateScaleY}; }
    eng::Size GetCCSize(float w, float h) const { return {w * ScaleX, h * ScaleY}; }
    eng::Vec2 GetCenter(const eng::Node* node) const;
    eng::Vec2 GetScreenCenter() const { return {Size.width / 2, Size.height / 2}; }
    eng::Vec2 GetScreenZero() const { return {0, 0}; }
    // "m:ss" text of a number of seconds, in an autoreleased string.
    eng::RefString* TimeLongToChar(int seconds) const;
    // Seeds the 48-bit generator from the game clock (whole seconds) and the
    // run's seed, then draws 0..n-1.
    static int getRandomNumber(int n);
    // The --seed of a run; 0 (the default) leaves the clock alone to decide.
    static void SetRunSeed(long seed);
    // While a level is recorded or replayed, getRandomNumber leaves the
    // generator as it stands instead of reseeding it from the clock, so the
    // replay's seed alone decides every draw.
    static void SetClockFreeDraws(bool on);
    // Draws 0..n-1 from the 48-bit generator as it stands (a seed fixes the run).
    static int getRandomNumberNoSrand(int n);
    // The touch lies inside the visible node's content rectangle.
    bool IsClickNode(eng::Node* node, eng::Touch* touch) const;
    static int GetNumStrCount(const char* text);
    // Appends the non-empty pieces of `text` cut at any of `delimiters`.
    static void Split(const char* text, const char* delimiters, std::vector<std::string>& out);

    // ---- board geometry ----
    // The top line of the board on screen: H - 60 * ScaleY.
    float GetTopLine() const;
    // Screen position of a cell's centre.
    eng::Vec2 GetBubbleCCPoint(int row, int col) const;
    // The cell that contains a screen point (autoreleased record, and the plain form).
    RowColObject* GetRowColByPos(int x, int y) const;
    void GetRowColByPos(int x, int y, int& row, int& col) const;
    // The cell exists on the current board (down to one row below the lowest occupied row).
    bool IsValidPos(int row, int col) const;
    // Appends the valid neighbours as RowColObjects, in the order the rules rely on:
    // left, right, above, below, above-diagonal, below-diagonal.
    void AroundChoice(int row, int col, eng::RefArray* out) const;
    // The same neighbours as (row, col) pairs, for hot loops; returns how many (at most 6).
    int AroundCells(int row, int col, int rows[6], int cols[6]) const;
    // The cell under `point` is held from above (or is the first or last of its row).
    bool IsTopHasBubble(const eng::Vec2& point) const;
    // Circle overlap; mode 1 lets a moving bubble slip into a gap that is not held from above.
    bool IsCollisionWithBubble(const eng::Vec2& centre, float radius1, const eng::Vec2& point, float radius2,
                               int mode) const;
    // The point is within 29 unscaled pixels of a side wall.
    bool IsCollisionWithBorder(const eng::Vec2& point) const;
    // Container 0..4 under a screen x (a boundary belongs to the container on its right).
    int GetBubbleContainer(float x) const;
    // A falling bubble at (x, y) is still above the rim of the container under it.
    bool IsContainerTop(float x, float y) const;
    // Degrees from `from` to `to`: 0 straight up, positive to the right.
    static float GetRotationAngle(const eng::Vec2& from, const eng::Vec2& to);

    // The aiming line traced from `start` towards `target` (board-layer coordinates)
    // with the shot's own collision test; PointObjects in an autoreleased array.
    eng::RefArray* GetLinePoint(const eng::Vec2& target, const eng::Vec2& start, float angle) const;

private:
    Util() = default;

    eng::Size Size;
    float ScaleX = 1;
    float ScaleY = 1;
    float Scale = 1;
    float CoordinateScaleX = 1;
    float CoordinateScaleY = 1;
    float CoordinateScale = 1;
    float FontScaleX = 1;
    float FontScaleY = 1;
    float FontScale = 1;
};
