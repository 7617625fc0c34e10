#pragma once
// A cache that charges each entry a cost and, trimmed, drops the least recently used entries first.
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace talvex::db::embedded {

// Several entries may share a key: the caller tells them apart by what it looks for in their values.
template <class K, class V, class Hash = std::hash<K>>
class Lru {
public:
    struct Entry {
        K key;
        V value;
        std::size_t cost = 0;
        unsigned uses = 1;  // put, then found
    };

    Lru() = default;
    Lru(const Lru&) = delete;
    Lru& operator=(const Lru&) = delete;

    // An entry of `key` whose value `fits`, made the most recently used; nullptr when none.
    template <class Fits>
    V* find(const K& key, Fits&& fits) {
        const auto it = locate(key, fits);
        if (it == entries_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it);
        ++it->uses;
        return &it->value;
    }
    // The same, taken out of the cache with its cost.
    template <class Fits>
    std::optional<Entry> take(const K& key, Fits&& fits) {
        const auto it = locate(key, fits);
        if (it == entries_.end()) return std::nullopt;
        unindex(it);
        std::optional<Entry> out(std::move(*it));
        entries_.erase(it);
        return out;
    }
    // A new entry, the most recently used.
    void put(K key, V value, std::size_t cost) {
        entries_.push_front({std::move(key), std::move(value), cost, 1});
        index_.emplace(entries_.front().key, entries_.begin());
        charge_ += cost;
    }
    // The entry of `key` whose value `fits` costs `cost` from now on, used no more recently than it
    // was; false when the cache does not hold it.
    template <class Fits>
    bool recharge(const K& key, Fits&& fits, std::size_t cost) {
        const auto it = locate(key, fits);
        if (it == entries_.end()) return false;
        charge_ = charge_ - it->cost + cost;
        it->cost = cost;
        return true;
    }
    // Drops the least recently used entries (only those never found since they were put, when
    // `metOnceOnly`) until the charge is at most `limit`; the `keep` most recently used stay whatever
    // they cost.
    void trim(std::size_t limit, std::size_t keep = 0, bool metOnceOnly = false) {
        auto it = entries_.end();
        for (std::size_t place = entries_.size(); charge_ > limit && place > keep; --place) {
            --it;
            if (metOnceOnly && it->uses > 1) continue;
            unindex(it);
            it = entries_.erase(it);
        }
    }
    void clear() {
        index_.clear();
        entries_.clear();
        charge_ = 0;
    }
    std::size_t charge() const { return charge_; }
    std::size_t size() const { return entries_.size(); }

private:
    using Iter = typename std::list<Entry>::iterator;
    template <class Fits>
    Iter locate(const K& key, Fits& fits) {
        for (auto [a, b] = index_.equal_range(key); a != b; ++a)
            if (fits(std::as_const(a->second->value))) return a->second;
        return entries_.end();
    }
    // Out of the index and of the charge; the caller erases it from the list.
    void unindex(Iter it) {
        for (auto [a, b] = index_.equal_range(it->key); a != b; ++a)
            if (a->second == it) {
                index_.erase(a);
                break;
            }
        charge_ -= it->cost;
    }

    std::list<Entry> entries_;  // the most recently used first
    std::unordered_multimap<K, Iter, Hash> index_;
    std::size_t charge_ = 0;
};

}  // namespace talvex::db::embedded
