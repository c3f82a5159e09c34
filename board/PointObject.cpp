/*
 * Wraps a copied position in an autoreleased object; keepers must retain it.
 */
#include "board/PointObject.h"

PointObject* PointObject::create(const eng::Vec2& point) {
    auto* o = new PointObject();
    o->point_ = point;
    o->autorelease();
    return o;
}
