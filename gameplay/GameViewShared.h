#pragma once
// Small helpers shared by the files that make up GameView (set-up and turns;
// the cannon, line, cat and notices; bumpers and props; score and the end of
// the level). Nothing outside GameView includes this.
#include <functional>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace gameview {

inline BaseDataBoard* Board() { return BaseDataBoard::sharedBaseDataBoard(); }
inline Util* U() { return Util::sharedUtil(); }

// Holds a retained node in a field, releasing what it held before.
template <class T>
void Keep(T*& field, T* value) {
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

inline eng::Sprite* FrameSprite(const char* frame) { return eng::Sprite::createWithSpriteFrameName(frame); }

// A cached animation run once on `sprite`, staying on its last frame, then `done`.
void RunAnimationThen(eng::Node* sprite, const char* name, std::function<void()> done);

}  // namespace gameview
