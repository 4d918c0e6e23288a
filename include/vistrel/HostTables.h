// What the host lends: its function tables, and the objects and records that pass through them.
// Where an entry returns int32_t, 0 is success. Entries named `unused` are never called.
#pragma once

#include <windows.h>

#include "vistrel/Types.h"

using TebEngHandle = struct TebEngine*;

// Opaque to Vistrel.
struct HostRegion;
struct HostBrush;

struct HostBitmap {
    using ReleaseCallback = void (*)(void* reference);

    HBITMAP handle;
    uint32_t width;
    uint32_t height;
    _Colorspace colorspace;
    void* bits;
    // Set by Vistrel. The host calls onRelease(reference), when there is one, before the bitmap goes away.
    void* reference;
    ReleaseCallback onRelease;
};
VISTREL_SIZE(HostBitmap, 48);
VISTREL_OFFSET(HostBitmap, width, 8);
VISTREL_OFFSET(HostBitmap, colorspace, 16);
VISTREL_OFFSET(HostBitmap, bits, 24);
VISTREL_OFFSET(HostBitmap, reference, 32);
VISTREL_OFFSET(HostBitmap, onRelease, 40);

// The host's device context.
struct HGDC {
    HDC hdc;  // the Direct3D 9 renderer swaps in one of its own for the length of a command
    uint8_t hostPrivate[1216];
    HostBitmap* bitmap;  // read only of the screen and shadow contexts
};
VISTREL_SIZE(HGDC, 1232);
VISTREL_OFFSET(HGDC, bitmap, 1224);

struct TevTableLoader {
    void* unused0[2];
    int32_t (*LoadTable)(const char* name, uint32_t zero, void** table);
    void (*UnloadTable)(void* table);
};
VISTREL_SIZE(TevTableLoader, 32);
VISTREL_OFFSET(TevTableLoader, LoadTable, 16);

#define VISTREL_ENTRY(table, entry, index) VISTREL_OFFSET(table, entry, (index) * sizeof(void*))

// "TEVLOG": borrowed and returned, never called.
struct TevLogTable;

// "TEVMEMINI"
struct TevMemIniTable {
    void* unused0[5];
    int32_t (*MemIniGetBool)(const char* section, const char* key, int32_t defaultValue);  // non-zero is true
};
VISTREL_ENTRY(TevMemIniTable, MemIniGetBool, 5);

enum class EngInformationClass : uint32_t {
    ScreenContext = 27,  // queried: an HGDC pointer
    Monitors = 59,       // queried: TebMonitorRecord
    Repaint = 87,        // set: TebRepaintRequest
};

struct TebMonitorRecord {
    static constexpr uint32_t kMaxMonitors = 9;

    struct Area {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };
    struct Monitor {
        Area window;
        Area session;
        uint8_t reserved[40];
    };

    uint32_t count;
    uint16_t monitorIndex;
    uint32_t dpiScaled;
    uint8_t reserved[8];
    Monitor monitors[kMaxMonitors];
};
VISTREL_SIZE(TebMonitorRecord, 668);
VISTREL_SIZE(TebMonitorRecord::Monitor, 72);
VISTREL_OFFSET(TebMonitorRecord, monitorIndex, 4);
VISTREL_OFFSET(TebMonitorRecord, dpiScaled, 8);
VISTREL_OFFSET(TebMonitorRecord, monitors, 20);

// Arrives on Vistrel's window thread, for which a flush on another thread may be waiting: take note of the request and
// answer it from a thread of your own. The region is freed when the call returns.
struct TebRepaintRequest {
    static constexpr uint32_t kDeclaredSize = 24;  // what the engine expects as the size argument

    uint64_t virtualChannel;
    uint32_t type = 68;
    uint32_t payloadSize = 16;
    HWND window;
    HostRegion* region;
};
VISTREL_SIZE(TebRepaintRequest, 32);
VISTREL_OFFSET(TebRepaintRequest, type, 8);
VISTREL_OFFSET(TebRepaintRequest, window, 16);
VISTREL_OFFSET(TebRepaintRequest, region, 24);

// "TEVENG"
struct TevEngTable {
    void* unused0[6];
    int32_t (*EngQueryInformation)(TebEngHandle engine, EngInformationClass what, void* buffer, uint32_t size);
    int32_t (*EngSetInformation)(TebEngHandle engine, EngInformationClass what, void* record, uint32_t size);
};
VISTREL_ENTRY(TevEngTable, EngQueryInformation, 6);
VISTREL_ENTRY(TevEngTable, EngSetInformation, 7);

// "TEVVORN": the host's seamless-window component.
struct TevVornTable {
    static constexpr uint32_t kFlagD3D9Present = 0x40;       // a Direct3D 9 device reads the shadow bitmap
    static constexpr uint32_t kFlagAtomicDisplay = 0x10001;  // set while the GDI renderer waits to present
    static constexpr uint32_t kValueMayPresent = 4;          // the GDI renderer presents once this is non-zero

    void (*VORNSetFlags)(uint32_t flags);
    void (*VORNClearFlags)(uint32_t flags);
    void* unused2[6];
    int32_t (*VORNGetViewSize)(uint32_t* width, uint32_t* height);
    void* unused9[7];
    int32_t (*VORNGetWindowSize)(uint32_t* width, uint32_t* height);
    void* unused17[7];
    int32_t (*VORNGetGlobalDC)(HGDC** shadow);
    int32_t (*VORNGetScreenDC)(HGDC** screen);
    void* unused26[16];
    uint32_t (*VORNQueryValue)(uint32_t which);  // may be null
    void* unused43[4];
    void (*VORNLock)();
    void (*VORNUnlock)();
};
VISTREL_ENTRY(TevVornTable, VORNClearFlags, 1);
VISTREL_ENTRY(TevVornTable, VORNGetViewSize, 8);
VISTREL_ENTRY(TevVornTable, VORNGetWindowSize, 16);
VISTREL_ENTRY(TevVornTable, VORNGetGlobalDC, 24);
VISTREL_ENTRY(TevVornTable, VORNGetScreenDC, 25);
VISTREL_ENTRY(TevVornTable, VORNQueryValue, 42);
VISTREL_ENTRY(TevVornTable, VORNLock, 47);
VISTREL_ENTRY(TevVornTable, VORNUnlock, 48);

enum class RegionCombineMode : uint32_t { Union = 0, Intersection = 2 };

// "TEVGRAPH": a graphics library in the manner of GDI. An entry that deletes an object clears the pointer to it.
struct TevGraphTable {
    void* unused0[4];
    int32_t (*GraphEndPath)(HGDC* dc);
    void* unused5;
    int32_t (*GraphRealizePalette)(HGDC* dc);
    void* unused7;
    int32_t (*GraphCreateCompatibleDC)(HGDC* screen, HGDC** dc);
    int32_t (*GraphDeleteDC)(HGDC** dc);
    int32_t (*GraphSelectBitmap)(HGDC* dc, HostBitmap* bitmap);
    int32_t (*GraphSelectClipRgn)(HGDC* dc, HostRegion* region);
    int32_t (*GraphSelectBrush)(HGDC* dc, HostBrush* brush);
    int32_t (*GraphSetBrushOrg)(HGDC* dc, int32_t x, int32_t y);
    int32_t (*GraphSetPaletteEntries)(HGDC* dc, uint32_t first, uint32_t count, const _QWPaletteEntry* entries,
                                      uint32_t zero);
    int32_t (*GraphSetTextColor)(HGDC* dc, _QWColor color);  // also the colour of lines
    void* unused16;
    int32_t (*GraphSetBkColor)(HGDC* dc, _QWColor color);
    void* unused18;
    int32_t (*GraphSetRop2)(HGDC* dc, uint32_t mixMode);  // 1 copies the pen
    void* unused20;
    int32_t (*GraphBitBlt)(HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, HGDC* source, int32_t sourceX,
                           int32_t sourceY, uint8_t rop3, HostRegion** unavailable);
    int32_t (*GraphFillRgn)(HGDC* dc, HostRegion* region);
    int32_t (*GraphFillRect)(HGDC* dc, const _QWRect* rect);
    int32_t (*GraphMoveTo)(HGDC* dc, int32_t x, int32_t y);
    int32_t (*GraphLineTo)(HGDC* dc, int32_t x, int32_t y);
    void* unused26;
    // Each row of the bits is padded to a multiple of four bytes.
    int32_t (*GraphBlitDIB)(HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                            int32_t sourceY, const void* bits, const _QWBitmapInfo* info, uint8_t rop3);
    void* unused28;
    int32_t (*GraphGradientFill)(HGDC* dc, const _QWGradientVertex* vertices, uint32_t vertexCount, const void* mesh,
                                 uint32_t meshCount, uint8_t mode);
    int32_t (*GraphCreatePatternBrush)(HGDC* dc, const void* bits, const _QWBitmapInfo* info, HostBrush** brush);
    int32_t (*GraphCreateSolidBrush)(_QWColor color, HostBrush** brush);
    int32_t (*GraphDeleteBrush)(HostBrush** brush);
    void* unused33;
    int32_t (*GraphCreateDIBSection)(HGDC* dc, const _QWBitmapInfo* info, void* null0, HostBitmap** bitmap,
                                     void* null1);
    int32_t (*GraphDeleteBitmap)(HostBitmap** bitmap);
    void* unused36[2];
    int32_t (*GraphCreateRgnFromRects)(uint32_t count, const _QWRect* rects, HostRegion** region);
    int32_t (*GraphDeleteRgn)(HostRegion** region);
    int32_t (*GraphCombineRgn)(HostRegion* result, HostRegion* first, RegionCombineMode mode, HostRegion* second);
    int32_t (*GraphGetRgnBox)(HostRegion* region, _QWRect* box);
};
VISTREL_ENTRY(TevGraphTable, GraphEndPath, 4);
VISTREL_ENTRY(TevGraphTable, GraphRealizePalette, 6);
VISTREL_ENTRY(TevGraphTable, GraphCreateCompatibleDC, 8);
VISTREL_ENTRY(TevGraphTable, GraphDeleteDC, 9);
VISTREL_ENTRY(TevGraphTable, GraphSelectBitmap, 10);
VISTREL_ENTRY(TevGraphTable, GraphSelectClipRgn, 11);
VISTREL_ENTRY(TevGraphTable, GraphSelectBrush, 12);
VISTREL_ENTRY(TevGraphTable, GraphSetBrushOrg, 13);
VISTREL_ENTRY(TevGraphTable, GraphSetPaletteEntries, 14);
VISTREL_ENTRY(TevGraphTable, GraphSetTextColor, 15);
VISTREL_ENTRY(TevGraphTable, GraphSetBkColor, 17);
VISTREL_ENTRY(TevGraphTable, GraphSetRop2, 19);
VISTREL_ENTRY(TevGraphTable, GraphBitBlt, 21);
VISTREL_ENTRY(TevGraphTable, GraphFillRgn, 22);
VISTREL_ENTRY(TevGraphTable, GraphFillRect, 23);
VISTREL_ENTRY(TevGraphTable, GraphMoveTo, 24);
VISTREL_ENTRY(TevGraphTable, GraphLineTo, 25);
VISTREL_ENTRY(TevGraphTable, GraphBlitDIB, 27);
VISTREL_ENTRY(TevGraphTable, GraphGradientFill, 29);
VISTREL_ENTRY(TevGraphTable, GraphCreatePatternBrush, 30);
VISTREL_ENTRY(TevGraphTable, GraphCreateSolidBrush, 31);
VISTREL_ENTRY(TevGraphTable, GraphDeleteBrush, 32);
VISTREL_ENTRY(TevGraphTable, GraphCreateDIBSection, 34);
VISTREL_ENTRY(TevGraphTable, GraphDeleteBitmap, 35);
VISTREL_ENTRY(TevGraphTable, GraphCreateRgnFromRects, 38);
VISTREL_ENTRY(TevGraphTable, GraphDeleteRgn, 39);
VISTREL_ENTRY(TevGraphTable, GraphCombineRgn, 40);
VISTREL_ENTRY(TevGraphTable, GraphGetRgnBox, 41);

struct VornLocalWindow {
    HDC hdc;
    HWND hwnd;
};
VISTREL_SIZE(VornLocalWindow, 16);

// One application window of the seamless list. Read only between VORNLock and VORNUnlock.
struct VornWindowInfo {
    VornLocalWindow* local;
    RECT screenRect;
    uint8_t reserved0[16];
    VornWindowInfo* next;
    uint32_t hostId;
    uint8_t reserved1[64];
    RECT sessionRect;
};
VISTREL_SIZE(VornWindowInfo, 136);
VISTREL_OFFSET(VornWindowInfo, screenRect, 8);
VISTREL_OFFSET(VornWindowInfo, next, 40);
VISTREL_OFFSET(VornWindowInfo, hostId, 48);
VISTREL_OFFSET(VornWindowInfo, sessionRect, 116);
