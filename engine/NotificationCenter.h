#pragma once
// Observers by notification name, without payload. An observer removed while
// a notification is being posted is not called afterwards in that post; one
// added during a post is first called by the next post.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();
    static void resetInstance();
    // `target` identifies the observer for removal (usually `this`).
    void addObserver(void* target, const std::string& name, std::function<void()> callback);
    void removeObserver(void* target, const std::string& name);
    void removeAllObservers(void* target);
    void postNotification(const std::string& name);
    size_t observerCount(const std::string& name) const;

private:
    struct Observer { void* target; std::string name; std::function<void()> cb; bool alive; };
    std::vector<Observer*> observers_;
    int postDepth_ = 0;
    void purge();
};

}  // namespace eng
