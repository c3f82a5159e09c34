/*
 * Implements the string object and the retained array on plain pointers: an add or insert retains
 * the object, and a removal takes it out of the array and releases it. The create functions hand
 * back autoreleased objects, so a caller that keeps one must retain it before the pool drains.
 */
#include "engine/Containers.h"

#include <cassert>
#include <cstdlib>

namespace eng {

RefString* RefString::create(const std::string& s) {
    auto* str = new RefString();
    str->value_ = s;
    str->autorelease();
    return str;
}

// Like the C library's conversions: leading numeric part, 0 when there is none.
int RefString::intValue() const { return std::atoi(value_.c_str()); }
float RefString::floatValue() const { return static_cast<float>(std::atof(value_.c_str())); }

RefArray* RefArray::create() {
    auto* a = new RefArray();
    a->autorelease();
    return a;
}

RefArray::~RefArray() { removeAllObjects(); }

void RefArray::addObject(Ref* obj) {
    assert(obj && "RefArray holds no null entries");
    if (!obj) return;
    obj->retain();
    items_.push_back(obj);
}

void RefArray::insertObject(Ref* obj, size_t index) {
    assert(obj && "RefArray holds no null entries");
    if (!obj) return;
    obj->retain();
    // An index past the end appends: 9 in an array of three entries becomes 3.
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<long>(index), obj);
}

void RefArray::removeObject(Ref* obj) {
    // Matches by address; with duplicates the first one goes and the others keep their own
    // reference.
    auto it = std::find(items_.begin(), items_.end(), obj);
    if (it == items_.end()) return;
    // Taken out before the release, which may destroy obj and run a destructor that looks at this
    // array.
    items_.erase(it);
    obj->release();
}

void RefArray::removeObjectAtIndex(size_t index) {
    if (index >= items_.size()) return;
    Ref* obj = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    obj->release();
}

void RefArray::removeAllObjects() {
    // Released after the array is empty, so a destructor that looks at the
    // array sees a consistent state.
    std::vector<Ref*> old;
    old.swap(items_);
    for (Ref* obj : old) obj->release();
}

bool RefArray::containsObject(const Ref* obj) const {
    return std::find(items_.begin(), items_.end(), obj) != items_.end();
}

long RefArray::indexOfObject(const Ref* obj) const {
    auto it = std::find(items_.begin(), items_.end(), obj);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

}  // namespace eng
