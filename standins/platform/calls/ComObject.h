// The stand-ins' own COM objects. Their method tables are put together at run time, so that a class holds only the
// methods that it serves, as plain C++, and every other method of its interface fails loudly.
#pragma once

#include <unknwn.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "standins/platform/calls/Call.h"

namespace standins {

struct MethodEntry {
    size_t slot;
    void* function;
};

class MethodTable {
public:
    // `ids` are those of one interface and its bases. The first `forwardedSlots` go to the object's inner one.
    MethodTable(const char* interfaceName, std::initializer_list<IID> ids, std::initializer_list<MethodEntry> methods,
                size_t forwardedSlots = 0);

private:
    friend class ComObject;
    static constexpr size_t kMaxSlots = 160;

    std::string interfaceName_;
    std::string queryName_;
    std::vector<IID> ids_;
    std::array<void*, kMaxSlots> slots_;
};

class ComObject {
public:
    // What the program's interface pointer points to.
    struct Face {
        void* const* methods;
        IUnknown* inner;
        ComObject* owner;
    };

    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ULONG AddRef();
    ULONG Release();
    HRESULT QueryInterface(REFIID id, void** object);
    ULONG References() const { return references_; }

    template <class Interface = IUnknown>
    Interface* AsInterface() {
        return reinterpret_cast<Interface*>(&face_);
    }

    // Hands out a reference as the interface of the method table, for callers that name no id.
    template <class Interface>
    HRESULT HandOut(Interface** object) {
        if (!object)
            return Misuse("there is no place for the result");
        AddRef();
        *object = AsInterface<Interface>();
        return S_OK;
    }

    // Null when `object` is not a T.
    template <class T>
    static T* From(IUnknown* object) {
        return dynamic_cast<T*>(OwnerOf(object));
    }

protected:
    // With `inner`, the object only adds an interface to that one of Wine's, and shares its identity.
    explicit ComObject(const MethodTable& table, IUnknown* inner = nullptr);
    virtual ~ComObject() = default;

private:
    friend class MethodTable;

    static ComObject* OwnerOf(IUnknown* object);
    static HRESULT EnterQueryInterface(Face* face, REFIID id, void** object);
    static ULONG EnterAddRef(Face* face);
    static ULONG EnterRelease(Face* face);
    template <size_t Slot>
    static HRESULT EnterUncovered(Face* face);

    Face face_;
    const MethodTable& table_;
    ComPtr<IUnknown> inner_;
    ULONG references_ = 0;
};

template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

template <class Interface, auto Implementation>
struct ServedMethod;

template <class Interface, class Class, class Result, class... Args, Result (Class::*Implementation)(Args...)>
struct ServedMethod<Interface, Implementation> {
    // The type of `method` picks among overloads, and proves that the implementation has the right signature.
    static MethodEntry Entry(Result (Interface::*method)(Args...), const char* callName) {
        name = callName;
        return {SlotOf(method), reinterpret_cast<void*>(&Enter)};
    }

private:
    static Result Enter(ComObject::Face* face, Args... args) {
        return Serve(name, __builtin_return_address(0), face->owner->AsInterface(), OutputAmong(args...),
                     [&] { return (static_cast<Class*>(face->owner)->*Implementation)(args...); });
    }

    static inline const char* name;
};

// An entry of a MethodTable: `Class::Method` serves `Interface::Method`.
#define SERVE(Class, Interface, Method) \
    ServedMethod<Interface, &Class::Method>::Entry(&Interface::Method, #Interface "::" #Method)

}  // namespace standins
