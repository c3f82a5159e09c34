#pragma once
// Reference-counted containers the game stores objects in: an array, a
// dictionary that iterates in insertion order, and a string object.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class RefString : public Ref {
public:
    static RefString* create(const std::string& s);
    const std::string& getString() const { return value_; }
    const char* getCString() const { return value_.c_str(); }
    int intValue() const;
    float floatValue() const;

private:
    std::string value_;
};

// Ordered array of retained objects.
class RefArray : public Ref {
public:
    static RefArray* create();
    ~RefArray() override;
    void addObject(Ref* obj);
    void insertObject(Ref* obj, size_t index);
    void removeObject(Ref* obj);  // first occurrence
    void removeObjectAtIndex(size_t index);
    void removeAllObjects();
    bool containsObject(const Ref* obj) const;
    long indexOfObject(const Ref* obj) const;  // -1 when absent
    Ref* objectAtIndex(size_t index) const { return items_.at(index); }
    Ref* lastObject() const { return items_.empty() ? nullptr : items_.back(); }
    size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    template <class T> T* at(size_t i) const { return static_cast<T*>(items_.at(i)); }
    const std::vector<Ref*>& data() const { return items_; }
    std::vector<Ref*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Ref*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Ref*> items_;
};

// Dictionary of retained objects that iterates in insertion order. Storing a
// different object under a present key removes the old entry and appends the
// new one at the end; storing the same object again changes nothing.
template <class Key>
class RefDictionary : public Ref {
public:
    static RefDictionary* create() {
        auto* d = new RefDictionary();
        d->autorelease();
        return d;
    }
    ~RefDictionary() override { removeAllObjects(); }

    void setObject(Ref* obj, const Key& key) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            if (entries_[it->second].value == obj) return;
            removeObjectForKey(key);
        }
        obj->retain();
        index_[key] = entries_.size();
        entries_.push_back({key, obj});
    }
    Ref* objectForKey(const Key& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : entries_[it->second].value;
    }
    template <class T> T* get(const Key& key) const { return static_cast<T*>(objectForKey(key)); }
    void removeObjectForKey(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        size_t pos = it->second;
        Ref* old = entries_[pos].value;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<long>(pos));
        for (size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].key] = i;
        old->release();
    }
    void removeAllObjects() {
        auto old = std::move(entries_);
        entries_.clear();
        index_.clear();
        for (auto& e : old) e.value->release();
    }
    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Keys and values in insertion order (a copy: safe to change the dictionary while walking it).
    std::vector<Key> allKeys() const {
        std::vector<Key> keys;
        keys.reserve(entries_.size());
        for (auto& e : entries_) keys.push_back(e.key);
        return keys;
    }
    struct Entry { Key key; Ref* value; };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<Key, size_t> index_;
};

using IntDictionary = RefDictionary<int>;
using StringDictionary = RefDictionary<std::string>;

}  // namespace eng
