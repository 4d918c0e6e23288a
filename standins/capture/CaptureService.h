#pragma once

#include <windows.h>

#include <list>
#include <string>

#include "standins/platform/hooks/ExportHook.h"

namespace standins {

// Windows.Graphics.Capture, and the frame bounds of the window manager, for linked code and loaded libraries alike. A
// frame holds the real pixels of a window of this process, with alpha 255. One may exist at a time, and it serves one
// thread at a time. Make it after the Platform, if there is one.
class CaptureService {
public:
    CaptureService();
    CaptureService(const CaptureService&) = delete;
    CaptureService& operator=(const CaptureService&) = delete;
    ~CaptureService();

    // How it behaves; these may be changed between captures.
    bool hasFrameBounds = true;     // a frame then lacks the window's invisible border
    bool hasBorderProperty = true;  // as from Windows 11 on
    int emptyPolls = 1;             // before a session's first frame
    int missingRows = 0;            // of a frame's content, as when the window has just shrunk
    std::string failingCall;        // as "StartCapture": it gives E_ACCESSDENIED
    std::string faultingCall;       // it raises an access violation

    // What it has seen.
    int polls = 0;
    bool borderShown = false;  // by the last session started
    HWND capturedWindow = nullptr;
    int liveObjects = 0;
    int unclosedObjects = 0;  // frames, sessions and pools, alive or not

    static CaptureService& Current();
    // Opens every call that can fail.
    HRESULT Enter(const char* call) const;
    RECT FrameBounds(HWND window) const;

private:
    std::list<ExportHook> hooks_;
};

}  // namespace standins
