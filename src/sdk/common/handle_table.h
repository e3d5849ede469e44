#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace tvn::sdk {

// A fresh handle value: handles are numbers, never addresses, and no value is ever given out
// twice, so a stale or made-up handle is recognised instead of being followed.
inline uintptr_t NextHandleId() {
    // Starts well above small numbers so that a count or an index is not taken for a handle.
    static std::atomic<uintptr_t> next{0x10000};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Handles cross the C interface as opaque pointer types that hold the handle's number.
template <typename Handle>
uintptr_t IdOf(Handle handle) {
    return reinterpret_cast<uintptr_t>(handle);
}
template <typename Handle>
Handle HandleOf(uintptr_t id) {
    return reinterpret_cast<Handle>(id);  // NOLINT(performance-no-int-to-ptr): never followed
}

// The live objects of one handle kind.
template <typename T>
class HandleTable {
public:
    uintptr_t Add(std::shared_ptr<T> object) {
        const uintptr_t id = NextHandleId();
        std::unique_lock lock(mutex_);
        objects_.emplace(id, std::move(object));
        return id;
    }

    std::shared_ptr<T> Find(uintptr_t id) const {
        std::shared_lock lock(mutex_);
        const auto found = objects_.find(id);
        return found == objects_.end() ? nullptr : found->second;
    }

    // The removed object, so that the caller drops it outside the table's lock.
    std::shared_ptr<T> Remove(uintptr_t id) {
        std::unique_lock lock(mutex_);
        const auto found = objects_.find(id);
        if (found == objects_.end()) return nullptr;
        std::shared_ptr<T> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

    std::size_t Size() const {
        std::shared_lock lock(mutex_);
        return objects_.size();
    }

    std::vector<std::shared_ptr<T>> All() const {
        std::shared_lock lock(mutex_);
        std::vector<std::shared_ptr<T>> all;
        all.reserve(objects_.size());
        for (const auto& entry : objects_) all.push_back(entry.second);
        return all;
    }

    template <typename Predicate>
    void RemoveIf(Predicate predicate) {
        std::unique_lock lock(mutex_);
        std::erase_if(objects_, [&](const auto& entry) { return predicate(*entry.second); });
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<T>> objects_;
};

}  // namespace tvn::sdk
