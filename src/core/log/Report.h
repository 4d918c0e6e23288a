#pragma once

#include <windows.h>

#include "core/log/Log.h"
#include "core/log/Trace.h"
#include "vistrel/Types.h"

namespace tev::gfx {

// Logs a failed call of `function`; does nothing for a success code.
void ReportD3DError(const char* function, HRESULT result, const char* call);

// The same report as a trace event alone.
void ReportD3DErrorW(const char* function, HRESULT result, const char* call);

// Stores GetLastError, and logs it when it is not 0.
void ReportLastError(const char* function, uint32_t* error, const char* call);

RenderResult HResultToRenderResult(HRESULT result);

inline bool Failed(const char* function, HRESULT result, const char* call) {
    if (SUCCEEDED(result)) [[likely]]
        return false;
    ReportD3DError(function, result, call);
    return true;
}

// For a caller that passes the result on.
inline HRESULT Reported(const char* function, HRESULT result, const char* call) {
    Failed(function, result, call);
    return result;
}

}  // namespace tev::gfx
