#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

#include "standins/platform/hooks/Patch.h"

namespace standins {

// The place of a virtual method in its method table. In the Itanium C++ ABI, which MinGW follows, a pointer to such a
// method starts with one more than its offset there.
template <class Method>
size_t SlotOf(Method method) {
    struct Representation {
        size_t offsetPlusOne, thisAdjustment;
    };
    return std::bit_cast<Representation>(method).offsetPlusOne / sizeof(void*);
}

// Replaces methods of COM classes, for all their objects, and puts them back at its end. Not thread-safe.
//
//     hooks.Replace(context, &ID3D11DeviceContext::Flush, &CountedFlush, &realFlush);
class MethodHooks {
public:
    MethodHooks() = default;
    MethodHooks(const MethodHooks&) = delete;
    MethodHooks& operator=(const MethodHooks&) = delete;
    ~MethodHooks() { Restore(); }

    void Restore() {
        for (; !replaced_.empty(); replaced_.pop_back())
            Overwrite(replaced_.back().first, replaced_.back().second);
    }

    // The replacement takes the object as its first argument. Nothing happens when this set has already replaced the
    // method of that class.
    template <class Object, class Interface, class Result, class... Args>
    void Replace(Object* object, Result (Interface::*method)(Args...), Result (*replacement)(Object*, Args...),
                 Result (**original)(Object*, Args...)) {
        void** slot = *reinterpret_cast<void***>(static_cast<Interface*>(object)) + SlotOf(method);
        if (*slot == reinterpret_cast<void*>(replacement) || HasReplaced(slot))
            return;
        *original = reinterpret_cast<decltype(replacement)>(*slot);
        replaced_.emplace_back(slot, *slot);
        Overwrite(slot, reinterpret_cast<void*>(replacement));
    }

private:
    bool HasReplaced(void** slot) const {
        return std::ranges::any_of(replaced_, [slot](const auto& hook) { return hook.first == slot; });
    }

    std::vector<std::pair<void**, void*>> replaced_;
};

}  // namespace standins
