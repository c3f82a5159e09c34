#include <algorithm>
#include <cassert>

#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {

struct ActionManager::Element {
    Node* target = nullptr;  // retained while the element is alive
    std::vector<Action*> actions;  // retained
    bool paused = false;
    bool dead = false;
};

namespace {
bool Holds(const std::vector<Action*>& v, const Action* a) { return std::find(v.begin(), v.end(), a) != v.end(); }
}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    updating_ = false;
    removeAllActions();
    purge();
}

// Every call of the action API looks its target up, so the lookup is a hash,
// not a walk over every node that has actions (a burst can start hundreds).
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = live_.find(target);
    return it == live_.end() ? nullptr : it->second;
}

void ActionManager::markDead(Element* e) {
    if (e->dead) return;
    e->dead = true;
    live_.erase(e->target);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "addAction needs an action and a target");
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        e = new Element();
        e->target = target;
        e->paused = paused;
        target->retain();
        elements_.push_back(e);
        live_[target] = e;
    }
    assert(!Holds(e->actions, action) && "the action already runs on this target");
    if (Holds(e->actions, action)) return;
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

// Takes the element out of service. Its target is let go last, because that
// may destroy the node, whose destructor calls back into this manager.
void ActionManager::killElement(Element* e) {
    markDead(e);
    Node* target = e->target;
    if (!updating_) {
        elements_.erase(std::remove(elements_.begin(), elements_.end(), e), elements_.end());
        delete e;
    }
    target->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    e->actions.erase(it);
    if (action->getTarget()) action->stop();
    action->release();
    if (e->actions.empty()) killElement(e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    std::vector<Action*> actions;
    actions.swap(e->actions);
    markDead(e);  // no new lookups find it while the actions stop
    for (Action* a : actions)
        if (a->getTarget()) a->stop();
    for (Action* a : actions) a->release();
    killElement(e);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (Element* e : elements_)
        if (!e->dead) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (Action* a : e->actions) {
        if (a->getTag() == tag) {
            removeAction(a);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->actions.size() : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::purge() {
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [](Element* e) {
                                       if (!e->dead) return false;
                                       delete e;
                                       return true;
                                   }),
                    elements_.end());
}

void ActionManager::update(float dt) {
    const bool outer = !updating_;
    updating_ = true;
    // Elements are not freed during the step and every action stepped is held
    // for the step, so an action may stop itself, others, or remove its node.
    const std::vector<Element*> snapshot = elements_;
    for (Element* e : snapshot) {
        if (e->dead || e->paused) continue;
        Node* target = e->target;
        target->retain();
        const std::vector<Action*> actions = e->actions;
        for (Action* a : actions) a->retain();
        for (Action* a : actions) {
            if (e->dead || e->paused) break;
            if (!Holds(e->actions, a)) continue;
            a->step(dt);
            if (a->isDone() && !e->dead && Holds(e->actions, a)) {
                if (a->getTarget()) a->stop();
                removeAction(a);
            }
        }
        for (Action* a : actions) a->release();
        target->release();
    }
    if (outer) {
        updating_ = false;
        purge();
    }
}

}  // namespace eng
