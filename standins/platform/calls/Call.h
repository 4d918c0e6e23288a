// The one road into the stand-ins: every call that they serve or intercept is locked, counted and failed here.
#pragma once

#include <unknwn.h>

#include <string_view>
#include <type_traits>

#include "standins/platform/calls/State.h"

namespace standins {

class Call {
public:
    Call(const char* name, const void* returnAddress);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call();

    // Of the outermost call on this thread: whether it comes from the program, and not from Direct2D or Wine.
    static bool IsByProgram();

    // The failure that the call is to give without being carried out, or S_OK.
    HRESULT Fault(IUnknown* object) const;

    // An unlock or the like. It is carried out even when it is to fail, or its object could never be used again.
    bool EndsAState() const;

    void NoteOutput(IUnknown* output) const;

private:
    GraphicsLock lock_;
    const char* name_;
    bool outermost_;
    bool byProgram_;
    Unobserved nested_;
};

// Records a breach of Windows' rules by the call in progress, and gives `result`.
HRESULT Misuse(std::string_view what, HRESULT result = E_INVALIDARG);

// Misuse that an injected fault may have forced on the program: work that is not ordered, or not awaited.
HRESULT Hazard(std::string_view what, HRESULT result = E_FAIL);

// A use that Windows allows, but the stand-ins do not serve.
HRESULT Uncovered(std::string_view what);

void RemoveAllDevices();

// The last argument through which a call hands out an interface, or null.
template <class... Args>
IUnknown** OutputAmong(Args&... args) {
    IUnknown** output = nullptr;
    [[maybe_unused]] const auto consider = [&]<class Arg>(Arg& argument) {
        constexpr bool kHasInterfaceId = (std::is_same_v<Args, const IID> || ...);
        using Object = std::remove_pointer_t<std::remove_pointer_t<Arg>>;
        if constexpr (std::is_same_v<Arg, Object**>) {
            if constexpr (std::is_void_v<Object> ? kHasInterfaceId : std::is_convertible_v<Object*, IUnknown*>)
                output = reinterpret_cast<IUnknown**>(argument);
        }
    };
    (consider(args), ...);
    return output;
}

// Runs `body` as the call `name` on `object`, which is null for a function.
template <class Body>
auto Serve(const char* name, const void* returnAddress, IUnknown* object, IUnknown** output, Body body) {
    const Call call(name, returnAddress);
    if constexpr (std::is_same_v<decltype(body()), HRESULT>) {
        HRESULT result = call.Fault(object);
        if (SUCCEEDED(result))
            result = body();
        else if (call.EndsAState() && SUCCEEDED(body()) && output && *output)
            (*output)->Release();
        if (output && FAILED(result))
            *output = nullptr;
        if (output && *output)
            call.NoteOutput(*output);
        return result;
    } else {
        return body();
    }
}

}  // namespace standins
