/*
 * Keeps values in a list ordered from the latest use to the oldest, with a hash index from key to
 * list node. A lookup moves its node to the front, and an insert trims from the back until the
 * limits hold. The list, the index and the running cost must change together.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine {

// Least-recently-used map bounded by a total cost (bytes) and an entry count.
template <class Key, class Value, class Hash = std::hash<Key>> class LruCache {
public:
    LruCache(std::size_t costBudget, std::size_t maxEntries) : budget_(costBudget), maxEntries_(maxEntries) {}

    // Marks the entry as used; null when absent.
    Value* find(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        items_.splice(items_.begin(), items_, it->second);
        return &it->second->value;
    }

    // Inserts (or replaces) and evicts the oldest entries over budget; the new entry always stays.
    Value& insert(const Key& key, Value value, std::size_t cost) {
        if (auto it = index_.find(key); it != index_.end()) {
            // The replaced entry's cost comes off first, so one key is not counted twice; this
            // does not count as an eviction.
            cost_ -= it->second->cost;
            items_.erase(it->second);
            index_.erase(it);
        }
        items_.push_front(Node{key, std::move(value), cost});
        index_.emplace(key, items_.begin());
        cost_ += cost;
        // With a budget of 100, adding 50 to an older 60 and a newer 30 gives 140, so the 60 goes
        // and 80 stays.
        while (items_.size() > 1 && (cost_ > budget_ || items_.size() > maxEntries_)) {
            auto& last = items_.back();
            cost_ -= last.cost;
            index_.erase(last.key);
            items_.pop_back();
            ++evictions_;
        }
        return items_.front().value;
    }

    void clear() {
        index_.clear();
        items_.clear();
        cost_ = 0;
    }

    std::size_t size() const { return items_.size(); }
    std::size_t cost() const { return cost_; }
    std::size_t evictions() const { return evictions_; }
    void setBudget(std::size_t costBudget, std::size_t maxEntries) {
        // New limits take effect at the next insert; nothing is evicted here.
        budget_ = costBudget;
        maxEntries_ = maxEntries;
    }

private:
    struct Node {
        Key key;
        Value value;
        std::size_t cost;
    };
    std::list<Node> items_;
    std::unordered_map<Key, typename std::list<Node>::iterator, Hash> index_;
    std::size_t budget_;
    std::size_t maxEntries_;
    std::size_t cost_ = 0;
    std::size_t evictions_ = 0;
};

} // namespace engine
