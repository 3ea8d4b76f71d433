#pragma once
// A vector of values plus a key -> index map: values keep the order in which
// they were added, lookups go by key.
#include <cstddef>
#include <map>
#include <vector>

template <class KEY, class VALUE>
class YqVector {
public:
    // An existing key keeps its place and gets the new value.
    void Add(const KEY& key, const VALUE& value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            values_[it->second] = value;
            return;
        }
        values_.push_back(value);
        index_[key] = values_.size() - 1;
    }

    // The value of `key`, or null when there is none.
    VALUE* Find(const KEY& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &values_[it->second];
    }

    // The key at `idx`, or an empty key past the end.
    KEY GetFirstKey(size_t idx) const {
        for (const auto& [k, i] : index_)
            if (i == idx) return k;
        return KEY();
    }

    VALUE& GetAt(size_t idx) { return values_[idx]; }
    const VALUE& GetAt(size_t idx) const { return values_[idx]; }
    size_t GetCount() const { return values_.size(); }

    int IndexOf(const KEY& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? -1 : static_cast<int>(it->second);
    }

    void RemoveAt(size_t idx) {
        if (idx >= values_.size()) return;
        std::vector<KEY> gone;
        for (auto& [k, i] : index_) {
            if (i == idx)
                gone.push_back(k);
            else if (i > idx)
                --i;
        }
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(idx));
        for (const auto& k : gone) index_.erase(k);
    }

    void Remove(const KEY& key) {
        int i = IndexOf(key);
        if (i >= 0) RemoveAt(static_cast<size_t>(i));
    }

    void Clear() {
        std::vector<VALUE>().swap(values_);
        index_.clear();
    }

    std::vector<KEY> Keys() const {
        std::vector<KEY> keys;
        keys.reserve(index_.size());
        for (const auto& kv : index_) keys.push_back(kv.first);
        return keys;
    }

private:
    std::vector<VALUE> values_;
    std::map<KEY, size_t> index_;
};
