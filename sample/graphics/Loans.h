#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

namespace sample {

// The objects of one kind that are out on loan, by handle. A handle is looked up and never followed, so one that is
// stale or made up is refused with an exception, and counted.
template <class Handle, class Object>
class Loans {
public:
    Handle* Lend(std::shared_ptr<Object> object) {
        Handle* handle;
        if constexpr (std::is_convertible_v<Object*, Handle*>)
            handle = object.get();
        else
            handle = reinterpret_cast<Handle*>(object.get());
        const std::lock_guard lock(mutex_);
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<Object> Find(const Handle* handle) {
        const std::lock_guard lock(mutex_);
        return Locate(handle)->second;
    }

    void TakeBack(Handle*& handle) {
        std::shared_ptr<Object> object;  // goes after the lock does: a bitmap's release callback may wait
        const std::lock_guard lock(mutex_);
        object = std::move(objects_.extract(Locate(handle)).mapped());
        handle = nullptr;
    }

    size_t Count() const {
        const std::lock_guard lock(mutex_);
        return objects_.size();
    }

    size_t StaleUses() const { return staleUses_; }

private:
    auto Locate(const Handle* handle) {
        const auto found = objects_.find(handle);
        if (found == objects_.end()) {
            staleUses_ += handle != nullptr;
            throw std::invalid_argument("not a handle that is on loan");
        }
        return found;
    }

    mutable std::mutex mutex_;
    std::unordered_map<const Handle*, std::shared_ptr<Object>> objects_;
    std::atomic<size_t> staleUses_ = 0;
};

}  // namespace sample
