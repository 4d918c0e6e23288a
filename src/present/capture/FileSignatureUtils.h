#pragma once

#include <windows.h>

namespace filesignature {

class FileSignatureUtils {
public:
    static const FileSignatureUtils& GetInstance();

    // Whether the window's executable lies directly in the client's install folder, and is signed like the executable
    // of this process. Any doubt gives false. Throws nothing.
    bool IsWindowOwnedByAmbrelProcess(HWND window) const;
};

}  // namespace filesignature
