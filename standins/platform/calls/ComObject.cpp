#include "standins/platform/calls/ComObject.h"

#include <algorithm>
#include <cstddef>

namespace standins {
namespace {

// Calls the same method of the inner object, whatever its arguments.
template <size_t Slot>
[[gnu::naked]] void Forward() {
    // Only rcx, which carries `this`, is swapped for the inner object. The stack and the other
    // argument registers stay as they are, so the jump suits any signature and the inner method
    // returns straight to the caller.
    asm("movq %c0(%%rcx), %%rcx\n"
        "movq (%%rcx), %%rax\n"
        "jmpq *%c1(%%rax)" ::"i"(offsetof(ComObject::Face, inner)),
        "i"(Slot * sizeof(void*)));
}

}  // namespace

MethodTable::MethodTable(const char* interfaceName, std::initializer_list<IID> ids,
                         std::initializer_list<MethodEntry> methods, size_t forwardedSlots)
    : interfaceName_(interfaceName), queryName_(interfaceName_ + "::QueryInterface"), ids_(ids) {
    slots_ = [forwardedSlots]<size_t... Slot>(std::index_sequence<Slot...>) {
        return std::array{Slot < forwardedSlots ? reinterpret_cast<void*>(&Forward<Slot>)
                                                : reinterpret_cast<void*>(&ComObject::EnterUncovered<Slot>)...};
    }(std::make_index_sequence<kMaxSlots>());
    // Written after the fill, so these three are not forwarded even when forwardedSlots covers
    // them.
    slots_[0] = reinterpret_cast<void*>(&ComObject::EnterQueryInterface);
    slots_[1] = reinterpret_cast<void*>(&ComObject::EnterAddRef);
    slots_[2] = reinterpret_cast<void*>(&ComObject::EnterRelease);
    for (const MethodEntry& method : methods)
        slots_.at(method.slot) = method.function;
}

ComObject::ComObject(const MethodTable& table, IUnknown* inner)
    : face_{table.slots_.data(), inner, this}, table_(table), inner_(inner) {}

// References go through the method table, where the watch list sees the last of them.
ULONG ComObject::AddRef() {
    return AsInterface()->AddRef();
}

ULONG ComObject::Release() {
    return AsInterface()->Release();
}

HRESULT ComObject::QueryInterface(REFIID id, void** object) {
    if (!object)
        return E_POINTER;
    if (std::ranges::find(table_.ids_, id) != table_.ids_.end() || (id == IID_IUnknown && !inner_))
        return HandOut(object);
    *object = nullptr;
    return inner_ ? inner_->QueryInterface(id, object) : E_NOINTERFACE;
}

// Any COM object begins with a method table pointer, so slot 1 can be read before the kind of
// object is known. `owner` is read only once that slot proves to be EnterAddRef.
ComObject* ComObject::OwnerOf(IUnknown* object) {
    const auto* face = reinterpret_cast<const Face*>(object);
    return face && face->methods[1] == reinterpret_cast<void*>(&EnterAddRef) ? face->owner : nullptr;
}

HRESULT ComObject::EnterQueryInterface(Face* face, REFIID id, void** object) {
    ComObject& self = *face->owner;
    return Serve(self.table_.queryName_.c_str(), __builtin_return_address(0), self.AsInterface(),
                 OutputAmong(id, object), [&] { return self.QueryInterface(id, object); });
}

ULONG ComObject::EnterAddRef(Face* face) {
    const GraphicsLock lock;
    return ++face->owner->references_;
}

ULONG ComObject::EnterRelease(Face* face) {
    // The lock belongs to `call`, not to the object, so it outlasts the delete, and whatever the
    // destructor releases is nested in this call.
    const Call call("Release", __builtin_return_address(0));
    const ULONG references = --face->owner->references_;
    if (references == 0)
        delete face->owner;
    return references;
}

template <size_t Slot>
HRESULT ComObject::EnterUncovered(Face* face) {
    const Call call(face->owner->table_.interfaceName_.c_str(), __builtin_return_address(0));
    return Uncovered("the method in slot " + std::to_string(Slot));
}

}  // namespace standins
