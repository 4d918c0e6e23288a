// The interfaces are written so that their tables are those of Microsoft's C++ ABI under any compiler:
//  - Slot 0 is `Destroy`, the deleting destructor.
//  - A record returned by value is written through a pointer that follows `this`, and that pointer is the result.
// No exception leaves an export or a virtual operation.
#pragma once

namespace tev::gfx {

// The flag of `Destroy` that frees the object's memory too.
constexpr unsigned kDestroyAndFree = 1;

}  // namespace tev::gfx
