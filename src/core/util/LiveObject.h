#pragma once

#include <mutex>
#include <unordered_set>

#include "core/util/Locks.h"

namespace tev::gfx {

// Tells the DLL's own objects from whatever else the host passes for an interface. dynamic_cast cannot: an object made
// by the host has no type information that it could read.
template <class Self>
class LiveObject {
public:
    // The object behind a pointer to its first base; null for a null, foreign or released one.
    static Self* FromHost(const void* pointer) {
        Registry& registry = GetRegistry();
        const std::lock_guard lock(registry.mutex);
        return registry.objects.contains(pointer) ? static_cast<Self*>(const_cast<void*>(pointer)) : nullptr;
    }

    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;

protected:
    explicit LiveObject(const Self* self) : self_(self) {
        Registry& registry = GetRegistry();
        const std::lock_guard lock(registry.mutex);
        registry.objects.insert(self_);
    }

    ~LiveObject() {
        Registry& registry = GetRegistry();
        const std::lock_guard lock(registry.mutex);
        registry.objects.erase(self_);
    }

private:
    struct Registry {
        Mutex mutex;
        std::unordered_set<const void*> objects;
    };

    static Registry& GetRegistry() {
        static Registry registry;
        return registry;
    }

    const void* self_;
};

}  // namespace tev::gfx
