#include "core/log/Report.h"

#include <d3d9.h>

namespace tev::gfx {
namespace {

constexpr char kReportName[] = "tev::gfx::ReportD3DError";
constexpr DWORD kSystemMessage = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
constexpr DWORD kDefaultLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
constexpr DWORD kMessageSize = 512;

void DescribeError(HRESULT result, char (&text)[kMessageSize]) {
    constexpr uint32_t kDispatchBase = 0x80040200;
    constexpr uint32_t kDispatchLast = 0x8004FFFF;
    const auto code = static_cast<uint32_t>(result);
    DWORD length = FormatMessageA(kSystemMessage, nullptr, code, kDefaultLanguage, text, kMessageSize, nullptr);
    if (length == 0 && code > kDispatchBase && code <= kDispatchLast) {
        FormatInto(text, "IDispatch error #%d", code - kDispatchBase);
    } else if (length == 0) {
        FormatInto(text, "Unknown error 0x%0lX", code);
    } else if (text[length - 1] == '\n') {
        text[--length] = '\0';
        if (length > 0 && text[length - 1] == '\r')
            text[length - 1] = '\0';
    }
}

}  // namespace

void ReportD3DError(const char* function, HRESULT result, const char* call) {
    if (result == DXGI_ERROR_DEVICE_REMOVED) {
        LogError("%s :: %s Failed. dxgi error DXGI_ERROR_DEVICE_REMOVED.", function, call);
    } else if (result == D3DERR_DEVICELOST) {
        LogError("%s ::  d3d driver error D3DERR_DEVICELOST.", kReportName);
    } else if (FAILED(result)) {
        char text[kMessageSize];
        DescribeError(result, text);
        LogError("%s :: %s Failed. hResult = %#lX, msg = %s", function, call, result, text);
    }
}

void ReportD3DErrorW(const char* function, HRESULT result, const char* call) {
    if (SUCCEEDED(result) || !IsTraceEnabled(TraceFlag::Error, kTraceLevelMessage))
        return;
    if (result == DXGI_ERROR_DEVICE_REMOVED) {
        TRACE_ERROR(function, call);
    } else if (result == D3DERR_DEVICELOST) {
        TRACE_ERROR(kReportName, function);
    } else {
        wchar_t text[kMessageSize] = {};
        const bool found =
            FormatMessageW(kSystemMessage, nullptr, result, kDefaultLanguage, text, kMessageSize, nullptr);
        TRACE_ERROR(function, call, result, !found ? L"NULL" : text[0] ? text : L"<NULL>");
    }
}

void ReportLastError(const char* function, uint32_t* error, const char* call) {
    *error = GetLastError();
    if (*error != ERROR_SUCCESS)
        LogError("%s :: %s Failed. Last Error  = %d", function, call, *error);
}

RenderResult HResultToRenderResult(HRESULT result) {
    if (SUCCEEDED(result))
        return RenderResult::Done;
    const bool removed = result == DXGI_ERROR_DEVICE_REMOVED || result == D3DERR_DEVICEREMOVED;
    return removed ? RenderResult::DeviceRemoved : RenderResult::DeviceFailed;
}

}  // namespace tev::gfx
