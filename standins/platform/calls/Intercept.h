// Leads calls of Wine's own functions and methods through Serve, and then to a handler if there is one. A handler
// reaches Wine by making the same call again, because nested calls are let through.
#pragma once

#include <unknwn.h>

#include <memory>
#include <type_traits>

#include "standins/platform/calls/Call.h"
#include "standins/platform/hooks/ExportHook.h"

namespace standins {

template <class Object, auto Method, auto Handler = nullptr>
struct MethodInterceptor;

template <class Object, class Interface, class Result, class... Args, Result (Interface::*Method)(Args...),
          auto Handler>
struct MethodInterceptor<Object, Method, Handler> {
    static void Install(Object* object, const char* callName) {
        name = callName;
        TheState().hooks.Replace(object, Method, &Enter, &original);
    }

private:
    static Result Enter(Object* self, Args... args) {
        if (Unobserved::IsActive())
            return original(self, args...);
        return Serve(name, __builtin_return_address(0), self, OutputAmong(args...), [&] {
            if constexpr (std::is_null_pointer_v<decltype(Handler)>)
                return original(self, args...);
            else
                return Handler(self, args...);
        });
    }

    static inline const char* name;
    static inline Result (*original)(Object*, Args...);
};

inline constexpr HRESULT (IUnknown::*kQueryInterface)(REFIID, void**) = &IUnknown::QueryInterface;

// Both act on the whole class of `object`, and take an optional handler.
#define INTERCEPT(object, Interface, Method, ...)                                                \
    MethodInterceptor<Interface, &Interface::Method __VA_OPT__(, ) __VA_ARGS__>::Install(object, \
                                                                                         #Interface "::" #Method)
#define INTERCEPT_QUERY(object, Interface, ...)                                               \
    MethodInterceptor<Interface, kQueryInterface __VA_OPT__(, ) __VA_ARGS__>::Install(object, \
                                                                                      #Interface "::QueryInterface")

struct ExportInterception {
    const wchar_t* library;
    const char* name;
    std::unique_ptr<ExportHook> (*install)(const ExportInterception&);
};

// The handler of an export gets Wine's function as its first argument.
template <auto Handler>
struct ExportInterceptor;

template <class... Args, HRESULT (*Handler)(HRESULT (*)(Args...), Args...)>
struct ExportInterceptor<Handler> {
    static std::unique_ptr<ExportHook> Install(const ExportInterception& entry) {
        name = entry.name;
        return std::make_unique<ExportHook>(entry.library, entry.name, &Enter, &original);
    }

private:
    static HRESULT Enter(Args... args) {
        if (Unobserved::IsActive())
            return original(args...);
        return Serve(name, __builtin_return_address(0), nullptr, OutputAmong(args...),
                     [&] { return Handler(original, args...); });
    }

    static inline const char* name;
    static inline HRESULT (*original)(Args...);
};

}  // namespace standins
