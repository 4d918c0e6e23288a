#pragma once

#include <windows.h>

#include <memory>

namespace standins {

class Shareable {
public:
    virtual ~Shareable() = default;
};

// An NT handle is a real one, which its owner closes. Unlike Windows', it does not keep its object alive.
HRESULT MakeNtHandle(const std::shared_ptr<Shareable>& object, HANDLE* handle);

// The older kind is only a number, and is never closed.
HANDLE MakeLegacyHandle(const std::shared_ptr<Shareable>& object);

// Null for a handle that is closed, or whose object has gone.
std::shared_ptr<Shareable> FindShared(HANDLE handle);

int CountOpenNtHandles();
void ForgetSharedHandles();

}  // namespace standins
