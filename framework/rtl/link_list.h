// The components a component is linked with for free notification, in the order the links were
// made.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace fw {

/// The pointers a component is linked with, in the order they were added, each once. A few are
/// searched one by one; past kIndexFrom the list keeps an index of where each one stands, so that
/// adding, finding and taking out one costs constant time however many others there are (one
/// component that thousands of others link to, such as a shared image list). A taken-out pointer
/// leaves a hole that later walks skip; the holes are closed up once they outnumber the pointers.
template <typename T>
class TLinkList {
public:
    /// True when the list holds no pointer.
    bool Empty() const { return live_ == 0; }
    /// How many pointers the list holds.
    std::size_t Size() const { return live_; }

    /// True when item is in the list.
    bool Contains(const T* item) const {
        if (index_) return index_->count(item) != 0;
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (*it == item) return true;
        return false;
    }

    /// Appends item; false (and nothing changes) when it is in the list already.
    bool Add(T* item) {
        if (item == nullptr || Contains(item)) return false;
        items_.push_back(item);
        ++live_;
        if (index_)
            index_->emplace(item, items_.size() - 1);
        else if (items_.size() > kIndexFrom)
            Reindex();
        return true;
    }

    /// Takes item out; false when it is not in the list.
    bool Erase(const T* item) {
        if (!index_) {
            // Searched from the end: the newest links go first most often.
            for (auto it = items_.end(); it != items_.begin();) {
                if (*--it == item) {
                    items_.erase(it);
                    --live_;
                    return true;
                }
            }
            return false;
        }
        const auto at = index_->find(item);
        if (at == index_->end()) return false;
        items_[at->second] = nullptr;
        index_->erase(at);
        --live_;
        Tidy();
        return true;
    }

    /// Takes out the newest pointer and returns it; the list must not be empty.
    T* PopBack() {
        T* item = items_.back();
        items_.pop_back();
        --live_;
        if (index_) {
            index_->erase(item);
            Tidy();
        }
        return item;
    }

private:
    static constexpr std::size_t kIndexFrom = 16;

    // Drops the holes at the end (the newest pointer is then always the last), closes up all of
    // them once they outnumber the pointers, and drops the index when the list is small again.
    void Tidy() {
        while (!items_.empty() && items_.back() == nullptr) items_.pop_back();
        if (items_.size() - live_ <= live_ && live_ > kIndexFrom / 2) return;
        std::erase(items_, nullptr);
        if (live_ <= kIndexFrom / 2)
            index_.reset();
        else
            Reindex();
    }

    void Reindex() {
        if (!index_) index_ = std::make_unique<std::unordered_map<const T*, std::size_t>>();
        index_->clear();
        index_->reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) index_->emplace(items_[i], i);
    }

    std::vector<T*> items_;  // in the order added; null where one was taken out (indexed lists only)
    std::unique_ptr<std::unordered_map<const T*, std::size_t>> index_;  // where each pointer stands
    std::size_t live_ = 0;
};

}  // namespace fw
