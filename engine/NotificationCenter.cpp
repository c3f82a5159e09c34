/*
 * Callbacks sit in one list of heap-allocated entries, and posting a name runs the live entries
 * with that name in order of registration. Removal only marks an entry dead; purge() deletes the
 * dead ones, and only while no post is in progress. That lets a callback add, remove or post again
 * while the loop is still indexing the list.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace eng {
namespace {
NotificationCenter*& Instance() {
    static NotificationCenter* instance = nullptr;
    return instance;
}
}  // namespace

NotificationCenter* NotificationCenter::getInstance() {
    if (!Instance()) Instance() = new NotificationCenter();
    return Instance();
}

// The shared pointer is cleared before anything is deleted, so a destructor that calls
// getInstance() meanwhile gets a fresh centre, not the dying one.
void NotificationCenter::resetInstance() {
    NotificationCenter* old = Instance();
    Instance() = nullptr;
    if (!old) return;
    for (Observer* o : old->observers_) delete o;
    delete old;
}

void NotificationCenter::addObserver(void* target, const std::string& name, std::function<void()> callback) {
    if (!callback) return;
    // The same target observing the same name twice would be called twice per post.
    for (const Observer* o : observers_)
        if (o->alive && o->target == target && o->name == name) return;
    // A dead entry does not count as a duplicate, so a callback can remove and re-add its own
    // observer during a post.
    observers_.push_back(new Observer{target, name, std::move(callback), true});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (Observer* o : observers_)
        if (o->target == target && o->name == name) o->alive = false;
    if (postDepth_ == 0) purge();
}

void NotificationCenter::removeAllObservers(void* target) {
    for (Observer* o : observers_)
        if (o->target == target) o->alive = false;
    if (postDepth_ == 0) purge();
}

void NotificationCenter::postNotification(const std::string& name) {
    ++postDepth_;
    // Only those registered when the post began; entries are not freed (nor
    // the list compacted) until every post in progress has returned.
    const size_t count = observers_.size();
    for (size_t i = 0; i < count; ++i) {
        // Access by index survives a push_back from a callback, which may reallocate the vector.
        Observer* o = observers_[i];
        if (!o->alive || o->name != name) continue;
        std::function<void()> cb = o->cb;  // the callback may remove its own observer
        cb();
    }
    --postDepth_;
    if (postDepth_ == 0) purge();
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                             [&name](const Observer* o) { return o->alive && o->name == name; }));
}

void NotificationCenter::purge() {
    // remove_if tests each entry once, so deleting in the predicate frees a dead entry exactly
    // once.
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](Observer* o) {
                                        if (o->alive) return false;
                                        delete o;
                                        return true;
                                    }),
                     observers_.end());
}

}  // namespace eng
