/*
 * Supplies IDXGIDebug1 where the headers lack it; the methods must keep their vtable order, and
 * the UUID is what IID_PPV_ARGS looks up.
 */
#pragma once

#include <windows.h>

#include <dxgidebug.h>

// The MinGW headers lack this one.
#ifndef __IDXGIDebug1_INTERFACE_DEFINED__
#define __IDXGIDebug1_INTERFACE_DEFINED__
struct IDXGIDebug1 : IDXGIDebug {
    virtual void STDMETHODCALLTYPE EnableLeakTrackingForThread() = 0;
    virtual void STDMETHODCALLTYPE DisableLeakTrackingForThread() = 0;
    virtual BOOL STDMETHODCALLTYPE IsLeakTrackingEnabledForThread() = 0;
};
__CRT_UUID_DECL(IDXGIDebug1, 0xC5A05F0C, 0x16F2, 0x4ADF, 0x9F, 0x4D, 0xA8, 0xC4, 0xD5, 0x8A, 0xC5, 0x50)
#endif
