// A host as its own authors would write it: ordinary virtual destructors, records passed and returned by value, and
// none of Vistrel's headers. Each check fails, or crashes, when a slot or a calling convention is off.

using u8 = unsigned char;
using u16 = unsigned short;
using u32 = unsigned;

extern "C" {
// Floating-point code makes the compiler refer to this symbol, which the C runtime normally
// supplies; defining it here satisfies the linker without that library.
int _fltused = 0;
void AbiCheck(bool holds, const char* text);
}

// The condition is an argument, so it is evaluated exactly once and calls with side effects may
// stand inside it. The macro takes one parameter: a comma within braces alone would split the
// condition, so such a condition needs its own parentheses.
#define CHECK(condition) AbiCheck(condition, #condition)

// At sixteen bytes it is too large for an integer register, so on x64 a by-value Rect argument
// travels as the address of a copy made by the caller.
struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};
struct Point {
    int x, y;
};
// Four single bytes with no padding, so by value it travels like a 32-bit integer.
struct Color {
    u8 red, green, blue, kind;
};
// Eight bytes would fit a register, but Microsoft's convention has a non-static member function
// return any class type through a hidden pointer. A caller and callee that disagree on this shift
// every later argument.
struct Pair {
    u32 low, high;
};
// The 16-bit member is aligned to offset 2, which makes the record four bytes with one byte of
// padding after the first member.
struct Dim {
    u8 on;
    u16 percentage;
};
struct BitmapInfo {
    u32 width, height, colorspace, reserved;
    const Color* table;
    u32 reservedAndFlags[2];
};
struct FrameInfo {
    BitmapInfo frame;
    u32 pitch, capacity;
};

// Declaration order is the contract: the destructor takes slot 0, SetSessionWidth slot 1, and so
// on. Adding, removing or moving a method shifts all the slots after it, so even methods that
// nobody calls here must stay in place.
class Context {
public:
    // Declared without a body because the object's own table supplies it. Deleting through this
    // type calls slot 0 with a hidden flag that asks the callee to free the memory too, so the
    // host's allocator is not involved.
    virtual ~Context();
    virtual void SetSessionWidth(u32) = 0;
    virtual void SetSessionHeight(u32) = 0;
    virtual void SetTextTracking(u8) = 0;
    virtual u32 GetSessionWidth() = 0;
    virtual u32 GetSessionHeight() = 0;
    virtual u8 IsTextTracking() = 0;
    virtual void SetHwRendering(bool) = 0;
    virtual void SetHwDecoding(bool) = 0;
    virtual void SetUseD3DHybrid(u8) = 0;
    virtual bool IsHwRenderingEnabled() = 0;
    virtual bool IsHwDecodingEnabled() = 0;
    virtual bool IsD3DHybrid() = 0;
    virtual void SetEnableOverlay(u8) = 0;
    virtual void SetEnableVisualization(u8) = 0;
    virtual void SetVisualInst(u8) = 0;
    virtual void SetProfile(u8) = 0;
    virtual void SetPresentDevice(u32) = 0;
    virtual bool IsOverlayEnabled() = 0;
    virtual bool IsVisualizationEnabled() = 0;
    virtual bool IsVisualInst() = 0;
    virtual bool IsProfileEnabled() = 0;
    virtual bool IsGdiPreferQuality() = 0;
    virtual u32 GetPresentDevice() = 0;
    virtual u8 IsPresentDeviceConfigured() = 0;
    virtual void SetQwProfile(int) = 0;
    virtual u32 GetQwProfile() = 0;
    virtual u32 GetColorMode() = 0;
    virtual void SetColorMode(u32) = 0;
    virtual void SetSingleHWContext() = 0;
    virtual u32 GetMaxHWContext() = 0;
    virtual u32 GetHwState(u32) = 0;
    virtual void SetHwState(u32, u32) = 0;
    virtual Rect GetRect() = 0;
    virtual bool IsQueryHWCap() = 0;
    virtual void SetDimSettings(u8, u16) = 0;
    virtual Dim GetDimSettings() = 0;
    virtual void SetStatisticsSource(void*) = 0;
    virtual void* GetStatisticsSource() = 0;
    virtual void SetString() = 0;  // those without arguments here need the DLL's standard library
    virtual void GetString() = 0;
    virtual void SetUseD3D11(u8) = 0;
    virtual bool IsUseD3D11() = 0;
    virtual void SetUseD3D11Hybrid(u8) = 0;
    virtual bool IsD3D11Hybrid() = 0;
    virtual void SetUseWarp(u8) = 0;
    virtual bool IsUseWarp() = 0;
    virtual void SetCopyEngineBehaviour(u32) = 0;
    virtual u32 GetCopyEngineBehaviour() = 0;
    virtual void SetOptimizeGpuMemoryUse(bool) = 0;
    virtual void SetUseMultiGPUs(u8) = 0;
    virtual bool IsUseMultiGPUs() = 0;
    virtual bool IsGpuPreferenceEnabled() = 0;
    virtual u32* GetD3DCommandSettings() = 0;
    virtual void SetDirect3DVersion(u32) = 0;
    virtual u32 GetDirect3DVersion() = 0;
    virtual u32 GetBitsPerComponent() = 0;
    virtual void* GetPantoscanProc() = 0;
    virtual u32* GetStatistics() = 0;
    virtual void SetWindow(void*) = 0;
    virtual void* GetWindow() = 0;
    virtual void SetIWindows(void*) = 0;
    virtual void* GetIWindows() = 0;
    // Only holds its slot, like its getter below; neither may be called with this signature.
    virtual void SetSessionLayout() = 0;
    virtual void GetSessionLayout() = 0;
    virtual void SetSessionRecording(u8) = 0;
    virtual u8 IsSessionRecording() = 0;
    virtual void SetLvbBypass(u8) = 0;
    virtual u8 IsLvbBypass() = 0;
    virtual u8 IsUseLvbConfigured() = 0;
    virtual bool IsUseGpuForColorConversion() = 0;
    virtual bool IsDxgiDebug() = 0;
    virtual bool IsDxgiDebugBreak() = 0;
    virtual bool IsDirectCompositionEnabled() = 0;
};

// Host classes derive from this, so calls also arrive from the other side of the interface. With
// novtable the base emits no table of its own, and a derived class must fill in the pure slots
// before an object can exist.
class __declspec(novtable) DecodeBuffer {
public:
    virtual ~DecodeBuffer() = default;
    virtual void* GetResource() = 0;
    virtual FrameInfo GetFrameInfo() = 0;
    virtual u32 GetType() = 0;
    virtual void SetResource(void*) = 0;
    virtual void SetFrameInfo(const BitmapInfo*) = 0;
    virtual void SetPitch(u32) = 0;
    virtual bool Allocate(u32) = 0;
    virtual bool Reset(u32, u32, int) = 0;
    // The deleting destructor in a derived class's table needs some operator delete. This empty
    // one keeps the global one out of the link, and it frees nothing because the derived objects
    // here live on the stack.
    static void operator delete(void*) {}
};

class SystemBuffer : public DecodeBuffer {
public:
    // Comes right after the nine inherited slots, at index 9. A buffer of another type need not
    // have that slot, so GetType must be asked before casting to this class.
    virtual void SetCapacity(u32) = 0;
};

class __declspec(novtable) StatisticsSource {
public:
    virtual ~StatisticsSource() = default;
    virtual void* GetSessionStatistics() = 0;
    static void operator delete(void*) {}
};

class Decoder {
public:
    virtual ~Decoder();
    virtual void Release() = 0;
    virtual bool Initialize(u32, const Rect*, float, DecodeBuffer*) = 0;
    virtual bool Terminate() = 0;
    // On x64 the position of an argument picks its register. Counting the object pointer, the
    // float is fourth and goes in the fourth floating-point register, while the arguments after it
    // go on the stack.
    virtual DecodeBuffer* Decode(const u8*, u32, float, void*, u8, bool, bool*) = 0;
    virtual u32 GetDecoderType() = 0;
    virtual u32 GetCodec() = 0;
    virtual u32 GetColorspace() = 0;
    virtual Rect GetDestRect() = 0;
};

class Bitmap {
public:
    virtual ~Bitmap();
    virtual bool HasDirtyRects() = 0;
    // The leading Rect is passed by value, hence by the address of a copy on x64; taking it for
    // four separate integers would displace the rest.
    virtual bool CopyBitmap(Rect, void*, void*, u32, u8) = 0;
    virtual void ClearDirtyRects() = 0;
    virtual void Release() = 0;
};

class Surface {
public:
    virtual ~Surface();
    virtual void Release() = 0;
    virtual bool Initialize(u32, u32, u32, u32) = 0;
    virtual void Terminate() = 0;
    virtual u32 GetSurfaceId() = 0;
    virtual u32 GetWidth() = 0;
    virtual u32 GetHeight() = 0;
    virtual Pair GetSurfaceData() = 0;
    // Takes as one 64-bit integer what the getter above hands back as two halves.
    virtual void SetSurfaceData(unsigned long long) = 0;
    virtual bool CmdChangePalette(u8, const Color*, u16) = 0;
    virtual bool CmdRealizePalette() = 0;
    virtual bool CmdChangeNullClipRegion() = 0;
    virtual bool CmdChangeSimpleClipRegion(const Rect*) = 0;
    virtual bool CmdChangeComplexClipRegion(u32, const Rect*) = 0;
    virtual bool CmdNewSolidBrush(Color) = 0;
    virtual bool CmdNewPatternBrush(const void*, const BitmapInfo*, int, int) = 0;
    virtual bool CmdChangeTextMode() = 0;
    virtual bool CmdChangeTextColor(const Color*) = 0;
    virtual bool CmdChangeTextBackgroundColor(const Color*) = 0;
    virtual bool CmdTextOut(void*) = 0;
    virtual bool CmdDrawPath(void*) = 0;
    virtual bool CmdGradientFill(u8, u32, const void*, u32, const void*) = 0;
    virtual bool CmdSolidFill(const Rect*, const Color*, u8, const void*) = 0;
    virtual bool CmdSrcToSrcBitBlt(const Point*, const Point*, u32, u32, u8, void*, const void*) = 0;
    // The Point in the middle is eight bytes, so on x64 it travels whole in one register rather
    // than as two arguments.
    virtual bool CmdBitBlt(const Rect*, const Rect*, Point, u8, Surface*, const BitmapInfo*, const void*, u32, u8,
                           void*, const void*) = 0;
    virtual bool Render(const Point*, const Point*, u32, u32, DecodeBuffer*, const void*) = 0;
    virtual int TextTrackingDrawText(u32, u32, const BitmapInfo*, const void*, u32) = 0;
    virtual int TextTrackingDeleteText(u32, u32, u32, u32) = 0;
    virtual bool ExecuteAndWaitPendingOperations() = 0;
    virtual bool FlushText() = 0;
    virtual Bitmap* CreateGfxBitmap() = 0;
    virtual void DeleteGfxBitmap(Bitmap*) = 0;
    virtual void ClearDirtyRects() = 0;
    virtual void ResetTextTracking() = 0;
    virtual void AddDirtyRect(const Rect*) = 0;
    virtual void SetTargetHandle(bool, void*) = 0;
    virtual void* GetTargetHandle() = 0;
    virtual const Rect*& GetDirtyRects() = 0;  // a vector starts with the pointer to its elements
    virtual u32 GetSurfaceKind() = 0;
    virtual void OnPresent() = 0;
    virtual bool PerformPendingOperations() = 0;
};

class Renderer {
public:
    virtual ~Renderer();
    virtual void Release() = 0;
    virtual bool Initialize(Context*) = 0;
    virtual bool Uninitialize() = 0;
    // Mixes a Rect by value with a float that comes fifth, counting the object pointer, and so
    // goes on the stack instead of in a floating-point register.
    virtual Decoder* CreateDecoder(u32, u32, Rect, float, DecodeBuffer*, bool, Surface*) = 0;
    virtual Surface* CreateSurface(u32, u32, u32) = 0;
    virtual int Flush(bool, void*, Surface*) = 0;
    virtual bool FlushSurfaces() = 0;
    virtual void DestroySurface(Surface*) = 0;
    virtual void AddDirtyRects(Surface*, const void*, const Point*, const Rect*, u8) = 0;
    virtual void UpdateDecoderContexts(u32, bool, signed char) = 0;
    virtual u32 GetRendererType() = 0;
    virtual Context* GetGfxContext() = 0;
    virtual u32* GetStatistics() = 0;
    virtual bool CaptureWindow(const Point*, void*, u8*) = 0;
};

namespace {

constexpr u32 kRgb24 = 7;
constexpr u32 kRgb32 = 8;
constexpr u32 kYuv420 = 10;
constexpr u32 kDefaultCodec = 6;
constexpr u8 kCopySource = 0xCC;
constexpr u8 kCopyPattern = 0xF0;
constexpr u32 kD3D11Surface = 3;
constexpr u32 kSystemBuffer = 0;
constexpr Point kOrigin = {0, 0};
// Right and bottom are exclusive, so this covers 4 by 2 pixels and the last one is at (3, 1).
constexpr Rect kVideoPlace = {0, 0, 4, 2};

// Handed over as an untyped pointer, so the layout matters: a 32-bit value at offset 0 and a byte
// at offset 4.
constexpr struct {
    u32 codec = kDefaultCodec;
    u8 applies = 1;
} kVideoHint;

// These two are of the host's own making, with no type information.
class HostBuffer final : public DecodeBuffer {
public:
    void* GetResource() override { return pixels; }
    FrameInfo GetFrameInfo() override { return info; }
    u32 GetType() override { return kSystemBuffer; }
    // Fails the run if reached: the storage belongs to this object and nobody may replace it.
    // SetPitch is barred in the same way, as Reset alone works out the pitch.
    void SetResource(void*) override { CHECK(false); }
    void SetFrameInfo(const BitmapInfo* frame) override { info.frame = *frame; }
    void SetPitch(u32) override { CHECK(false); }
    // Refuses because the pixel array has a fixed size and cannot grow.
    bool Allocate(u32) override { return false; }
    // Rows are packed without padding. A 4 by 2 picture at four bytes a pixel gives a pitch of 16
    // and needs 32 bytes, exactly the capacity; 5 by 3 would need 60 and is refused. The new pitch
    // is kept even on refusal.
    bool Reset(u32 width, u32 height, int format) override {
        info.pitch = width * (format == kRgb24 ? 3 : 4);
        return info.pitch * height <= info.capacity;
    }

    // Only the first pixel has a colour, so a 1 by 1 render from the origin must show 0x445566.
    u32 pixels[8] = {0x445566};
    FrameInfo info = {{1, 1, kRgb32, 0, nullptr, {}}, 4, sizeof(pixels)};
};

class HostStatistics final : public StatisticsSource {
public:
    void* GetSessionStatistics() override {
        ++calls;
        return nullptr;
    }

    // Lets DriveRenderer tell whether a flush asked for statistics at all.
    int calls = 0;
};

// Both ways of giving an object back take their turn.
template <class T>
void GiveBack(T* object) {
    // Each type T has its own flag, kept for the life of the process. It starts false and is
    // flipped before the test, so the first object of a type goes through Release and the second
    // through delete; covering both takes two objects of that type.
    static bool byRelease;
    if ((byRelease = !byRelease))
        object->Release();
    else
        delete object;
}

// Reads through a fresh one-pixel bitmap, with a pitch of 4 bytes for the single row. The top byte
// is masked off, so callers compare colours as 0xRRGGBB whatever that byte holds.
u32 PixelAt(Surface& surface, int x, int y) {
    u32 pixel = 0xFFFFFFFF;
    Bitmap* bitmap = surface.CreateGfxBitmap();
    CHECK(bitmap->CopyBitmap({x, y, x + 1, y + 1}, nullptr, &pixel, 4, 1));
    // The bitmap must survive this call, since GiveBack still uses it on the next line.
    surface.DeleteGfxBitmap(bitmap);
    GiveBack(bitmap);
    return pixel & 0xFFFFFF;
}

// Expects a surface just created with id 9 and a size of 16 by 8.
void KeepState(Surface& surface) {
    const bool onD3D11 = surface.GetSurfaceKind() == kD3D11Surface;
    CHECK(surface.GetSurfaceId() == 9 && surface.GetWidth() == 16 && surface.GetHeight() == 8);
    surface.OnPresent();
    CHECK(surface.PerformPendingOperations() && surface.ExecuteAndWaitPendingOperations() == onD3D11);
    // The value has different halves, 1 below and 2 above, so swapped or truncated halves show up.
    surface.SetSurfaceData(0x200000001);
    CHECK(surface.GetSurfaceData().low == 1 && surface.GetSurfaceData().high == 2);
    surface.SetTargetHandle(false, &surface);
    CHECK(surface.GetTargetHandle() == &surface);
    // The same pointer is passed again, but with true as the first argument the handle must end up
    // null.
    surface.SetTargetHandle(true, &surface);
    CHECK(!surface.GetTargetHandle());

    Bitmap* bitmap = surface.CreateGfxBitmap();
    // Clears earlier marks, so that the bitmap has something to report only after the AddDirtyRect
    // below. The bitmap was created before that rectangle was added, so it must look at the
    // surface's live list and not at a snapshot.
    surface.ClearDirtyRects();
    CHECK(!bitmap->HasDirtyRects());
    surface.AddDirtyRect(&kVideoPlace);
    CHECK(bitmap->HasDirtyRects() && surface.GetDirtyRects()[0] == kVideoPlace);
    bitmap->ClearDirtyRects();
    CHECK(!bitmap->HasDirtyRects());
    surface.DeleteGfxBitmap(bitmap);
    GiveBack(bitmap);
}

void FillAndCopy(Surface& surface) {
    const Rect first = {0, 0, 1, 1};
    const Color color = {0x11, 0x22, 0x33, 1};
    CHECK(surface.CmdSolidFill(&first, &color, 0, &kVideoHint));
    const Point second = {1, 0};
    // The destination comes first, then the source. Copying pixel (0, 0) to (1, 0) lets a single
    // reading prove both the fill and the copy.
    CHECK(surface.CmdSrcToSrcBitBlt(&second, &kOrigin, 1, 1, kCopySource, nullptr, &kVideoHint));
    CHECK(PixelAt(surface, 1, 0) == 0x112233);
    const u32 bits = 0x778899;
    const BitmapInfo info = {1, 1, kRgb32, 0, nullptr, {}};
    // Without a source surface the pixels come from the bits and their description, at a pitch of
    // 4. The target point (2, 1) has unequal coordinates, so swapping them would be noticed.
    CHECK(surface.CmdBitBlt(nullptr, nullptr, {2, 1}, 0, nullptr, &info, &bits, 4, kCopySource, nullptr, &kVideoHint));
    CHECK(PixelAt(surface, 2, 1) == bits);
    HostBuffer buffer;
    const Point fourth = {3, 0};
    // Here the surface has to call back into HostBuffer for its description and pixels. The &&
    // makes sure the render happens before the pixel is read.
    CHECK(surface.Render(&fourth, &kOrigin, 1, 1, &buffer, &kVideoHint) && PixelAt(surface, 3, 0) == buffer.pixels[0]);
}

// The Direct3D 11 surface accepts these commands and draws nothing.
void DrawAsGdiDoes(Surface& surface) {
    // True when the pixel has the colour on a surface that draws, or lacks it on the Direct3D 11
    // kind. Every colour tested must therefore be one not already at that place, or the second
    // case fails.
    const auto shows = [&](int x, int y, u32 pixel) {
        return (PixelAt(surface, x, y) == pixel) == (surface.GetSurfaceKind() != kD3D11Surface);
    };
    const Rect row = {0, 2, 8, 3};
    // Two one-pixel windows onto the row, at x = 1 and x = 3, with a gap between them.
    const Rect clips[] = {{1, 2, 2, 3}, {3, 2, 4, 3}};
    const Color entry = {1, 2, 3, 0};
    CHECK(surface.CmdChangePalette(5, &entry, 1) && surface.CmdRealizePalette());

    // With no glyphs only the background of the box is painted, so the checks below look for the
    // paper colour, 0x040506, and not the ink.
    struct {
        Rect box;
        int glyphCount;
        Point pen;
        const void* glyphs;
    } text = {row, 0, {}, nullptr};
    const Color ink = {9, 9, 9, 1};
    const Color paper = {4, 5, 6, 1};
    CHECK(surface.CmdChangeTextBackgroundColor(&paper) && surface.CmdChangeTextColor(&ink) &&
          surface.CmdChangeTextMode());
    // The array decays to its first rectangle, so only x = 1 may be painted; x = 3 must stay
    // untouched until the complex region admits both.
    CHECK(surface.CmdChangeSimpleClipRegion(clips) && surface.CmdTextOut(&text));
    CHECK(shows(1, 2, 0x040506) && PixelAt(surface, 3, 2) != 0x040506);
    CHECK(surface.CmdChangeComplexClipRegion(2, clips) && surface.CmdTextOut(&text) && shows(3, 2, 0x040506));
    // The drawing that follows lies outside both windows and would be cut away if the clip region
    // stayed.
    CHECK(surface.CmdChangeNullClipRegion());

    // The call's result is ignored and the pixel alone decides. The brush must be selected
    // beforehand, since the call itself carries no colour.
    const auto fillsWithBrush = [&](u32 pixel) {
        const Point place = {6, 2};
        surface.CmdSrcToSrcBitBlt(&place, &kOrigin, 1, 1, kCopyPattern, nullptr, &kVideoHint);
        return shows(6, 2, pixel);
    };
    CHECK(surface.CmdNewSolidBrush({7, 8, 9, 1}) && fillsWithBrush(0x070809));
    // Only the first of the 64 pixels is coloured. The brush origin is set to (6, 2), the place
    // being filled, so a misplaced origin would paint zero instead of 0x0A0B0C.
    static const u32 pattern[64] = {0x0A0B0C};
    const BitmapInfo patternInfo = {8, 8, kRgb32, 0, nullptr, {}};
    CHECK(surface.CmdNewPatternBrush(pattern, &patternInfo, 6, 2) && fillsWithBrush(0x0A0B0C));

    // Used as two end points, (0, 4) and (8, 4), not as an area; its height is zero.
    const Rect line = {0, 4, 8, 4};
    // The pen consists of bytes and follows the flags directly at offset 1, while the start point
    // is aligned to offset 8. Reordering the members would break the layout that the callee reads.
    struct {
        u8 flags;
        Color pen;
        Point start;
        u32 count;
        const Rect* lines;
    } path = {0x11, {0x21, 0x22, 0x23, 1}, {}, 1, &line};
    CHECK(surface.CmdDrawPath(&path) && shows(4, 4, 0x212223));

    // Channels are 16 bits wide with the 8-bit value in the high byte: 0x3100 shows as 0x31. Both
    // corners have the same colour, so no interpolation can blur the expected pixel.
    const struct {
        Point place;
        u16 channels[4];
    } corners[] = {{{0, 6}, {0x3100, 0x3200, 0x3300, 0}}, {{8, 8}, {0x3100, 0x3200, 0x3300, 0}}};
    const u32 mesh[] = {0, 1};
    CHECK(surface.CmdGradientFill(0, 2, corners, 1, mesh) && shows(4, 7, 0x313233));
}

void TrackText(Surface& surface) {
    const bool tracks = surface.GetSurfaceKind() != kD3D11Surface;
    // Covers the place with a video pixel, 0x445566, then flushes the text. The text colour can
    // only reappear if the surface remembered the text and drew it again on top.
    const auto comesBackOverVideo = [&] {
        const Point place = {12, 5};
        HostBuffer video;
        CHECK(surface.Render(&place, &kOrigin, 1, 1, &video, &kVideoHint) && surface.FlushText());
        return PixelAt(surface, 12, 5) == 0x515253;
    };
    const u32 ink = 0xFF515253;
    const BitmapInfo info = {1, 1, kRgb32, 0, nullptr, {}};
    // Zero means the text was taken: a tracking surface returns 0 and the Direct3D 11 one returns
    // 1. Deleting follows the same rule.
    CHECK(surface.TextTrackingDrawText(12, 5, &info, &ink, 4) == !tracks && comesBackOverVideo() == tracks);
    CHECK(surface.TextTrackingDeleteText(12, 5, 1, 1) == !tracks && !comesBackOverVideo());
    // Puts the text back after the deletion, so that the reset has something to forget.
    surface.TextTrackingDrawText(12, 5, &info, &ink, 4);
    surface.ResetTextTracking();
    CHECK(!comesBackOverVideo());
}

// Last, since the buffer is of no use to its decoder afterwards.
void DriveBuffer(DecodeBuffer& buffer) {
    const bool system = buffer.GetType() == kSystemBuffer;
    const BitmapInfo frame = {7, 6, kRgb32, 0, nullptr, {}};
    buffer.SetFrameInfo(&frame);
    // Differs from 7 * 4 = 28, so the getter must return the stored pitch and not one computed
    // from the width.
    buffer.SetPitch(44);
    CHECK(buffer.GetFrameInfo().frame.height == 6 && buffer.GetFrameInfo().pitch == 44);
    // A system buffer recomputes the pitch as 5 * 4 = 20. Other kinds refuse and must leave the
    // earlier 44 alone; likewise only a system buffer takes the allocation below.
    CHECK(buffer.Reset(5, 3, kRgb32) == system && buffer.GetFrameInfo().pitch == (system ? 20 : 44));
    CHECK(buffer.Allocate(4096) == system && buffer.GetFrameInfo().capacity == (system ? 4096 : 0));
    if (system) {
        static_cast<SystemBuffer&>(buffer).SetCapacity(8);
        CHECK(buffer.GetFrameInfo().capacity == 8);
    }
    // Any non-null pointer would do to test the slot, but the buffer loses its real resource here,
    // which is why nothing may decode or render with it later.
    buffer.SetResource(&buffer);
    CHECK(buffer.GetResource() == &buffer);
}

}  // namespace

// Takes ownership: the context is deleted at the end and the caller must not use it again. It has
// to arrive with its defaults, because most checks first require a value other than the one about
// to be set.
extern "C" void DriveContext(Context* c) {
// Asking for a different value beforehand proves that the setter made the change. It expands to
// several statements, so it cannot be the lone body of an if.
#define ROUND_TRIP(set, get, value) \
    CHECK(c->get() != value);       \
    c->set(value);                  \
    CHECK(c->get() == value)
    ROUND_TRIP(SetSessionWidth, GetSessionWidth, 11);
    ROUND_TRIP(SetSessionHeight, GetSessionHeight, 12);
    // A value of 3 has to come back as 3, which shows that the byte is kept whole and not reduced
    // to true or false.
    ROUND_TRIP(SetTextTracking, IsTextTracking, 3);
    ROUND_TRIP(SetHwRendering, IsHwRenderingEnabled, false);
    ROUND_TRIP(SetHwDecoding, IsHwDecodingEnabled, false);
    ROUND_TRIP(SetUseD3DHybrid, IsD3DHybrid, false);
    ROUND_TRIP(SetEnableOverlay, IsOverlayEnabled, false);
    ROUND_TRIP(SetEnableVisualization, IsVisualizationEnabled, false);
    ROUND_TRIP(SetVisualInst, IsVisualInst, true);
    ROUND_TRIP(SetProfile, IsProfileEnabled, true);
    ROUND_TRIP(SetPresentDevice, GetPresentDevice, 1);
    ROUND_TRIP(SetQwProfile, GetQwProfile, 4);
    ROUND_TRIP(SetColorMode, GetColorMode, 14);
    ROUND_TRIP(SetStatisticsSource, GetStatisticsSource, c);
    // Checked on both sides of the next setter, because switching Direct3D 11 off must switch
    // direct composition off as well.
    CHECK(c->IsDirectCompositionEnabled());
    ROUND_TRIP(SetUseD3D11, IsUseD3D11, false);
    CHECK(!c->IsDirectCompositionEnabled());
    ROUND_TRIP(SetUseD3D11Hybrid, IsD3D11Hybrid, false);
    ROUND_TRIP(SetUseWarp, IsUseWarp, true);
    ROUND_TRIP(SetCopyEngineBehaviour, GetCopyEngineBehaviour, 0x105);
    ROUND_TRIP(SetUseMultiGPUs, IsUseMultiGPUs, true);
    ROUND_TRIP(SetDirect3DVersion, GetDirect3DVersion, 7);
    ROUND_TRIP(SetWindow, GetWindow, c);
    ROUND_TRIP(SetSessionRecording, IsSessionRecording, 5);
    ROUND_TRIP(SetLvbBypass, IsLvbBypass, 6);
    CHECK(c->IsGdiPreferQuality() && !c->IsPresentDeviceConfigured() && !c->IsQueryHWCap() &&
          !c->IsGpuPreferenceEnabled());
    CHECK(!c->IsUseLvbConfigured() && c->IsUseGpuForColorConversion() && !c->IsDxgiDebug() && !c->IsDxgiDebugBreak());
    CHECK(c->GetBitsPerComponent() == 10 && c->GetPantoscanProc() && c->GetStatistics()[0] == 4 && !c->GetIWindows());
    c->SetSingleHWContext();
    CHECK(c->GetMaxHWContext() == 1);
    c->SetHwState(1, 1);
    CHECK(c->GetHwState(0) == 2 && c->GetHwState(1) == 1 && c->GetHwState(2) == 0);
    // The profile was 4, so this is a real change, and it must move state 1 from the value 1 set
    // above back to 2.
    c->SetQwProfile(5);
    CHECK(c->GetHwState(1) == 2);
    // 300 does not fit in a byte, so a percentage cut to eight bits would come back as 44.
    c->SetDimSettings(1, 300);
    CHECK(c->GetDimSettings().on == 1 && c->GetDimSettings().percentage == 300);
    c->SetOptimizeGpuMemoryUse(true);
    CHECK(c->GetD3DCommandSettings()[0] == 50 && c->GetD3DCommandSettings()[2] == 3);
    delete c;
}

// The caller states which kind of surface it expects and whether that kind can be initialized
// again after Terminate. The size of 16 by 8 is what the helpers rely on for their coordinates.
extern "C" void DriveSurface(Renderer* renderer, u32 kind, bool startsAgain) {
    Surface* surface = renderer->CreateSurface(9, 16, 8);
    CHECK(surface->GetSurfaceKind() == kind);
    KeepState(*surface);
    FillAndCopy(*surface);
    DrawAsGdiDoes(*surface);
    TrackText(*surface);

    surface->Terminate();
    const Color color = {1, 1, 1, 1};
    // A terminated surface must refuse to draw but still answer calls.
    CHECK(!surface->CmdSolidFill(&kVideoPlace, &color, 0, &kVideoHint));
    CHECK(surface->Initialize(8, 4, 2, kRgb32) == startsAgain);
    // The new id and width are only compared where a restart is expected; a kind that refuses
    // passes this line without being asked.
    CHECK(!startsAgain || (surface->GetSurfaceId() == 8 && surface->GetWidth() == 4));
    GiveBack(surface);
}

// `frame` is a white 4:2:0 picture of 4 by 2 pixels.
extern "C" void DriveDecoder(Renderer* renderer, bool hardware, u32 type, u32 bufferType, const u8* frame, u32 size) {
    Surface* surface = renderer->CreateSurface(9, 16, 8);
    Decoder* decoder = renderer->CreateDecoder(kDefaultCodec, kYuv420, kVideoPlace, 1.5f, nullptr, hardware, surface);
    CHECK(decoder->GetDecoderType() == type && decoder->GetDestRect() == kVideoPlace);
    CHECK(decoder->GetCodec() == kDefaultCodec && decoder->GetColorspace() == kYuv420);

    bool decoded = false;
    DecodeBuffer* picture = decoder->Decode(frame, size, 2.5f, &decoded, 0, true, &decoded);
    CHECK(decoded && picture->GetType() == bufferType && picture->GetResource());
    // (3, 1) is the last pixel of the 4 by 2 picture, so a wrong pitch or a short copy is likely
    // to show there.
    CHECK(surface->Render(&kOrigin, &kOrigin, 4, 2, picture, &kVideoHint) && PixelAt(*surface, 3, 1) == 0xFFFFFF);
    DriveBuffer(*picture);

    // Lives until the function returns, after the decoder has been given back, so the decoder
    // never holds a dead buffer.
    HostBuffer own;
    CHECK(decoder->Initialize(kYuv420, &kVideoPlace, 1.5f, &own) == (bufferType == kSystemBuffer));
    // With four pixels a row, pixels[5] is column 1 of row 1. The shift binds tighter than the
    // comparison and drops the top byte, so only the three colour bytes have to be white.
    if (bufferType == kSystemBuffer)
        CHECK(decoder->Decode(frame, size, 2.5f, &own, 0, true, &decoded) == &own && own.pixels[5] << 8 == 0xFFFFFF00);
    CHECK(decoder->Terminate() && !decoder->Decode(frame, size, 2.5f, &own, 0, true, &decoded));
    // The decoder goes first because it was created with the surface.
    GiveBack(decoder);
    GiveBack(surface);
}

// The session is 400 wide and shows the instrumentation panel. Leaves its marks in the log and in the registry.
extern "C" void DriveRenderer(Renderer* renderer, u32 type, bool waitsForSurfaces) {
    CHECK(renderer->GetRendererType() == type && renderer->GetStatistics()[0] == type);
    // The extra parentheses keep the commas of the braced Rect from splitting the macro argument.
    CHECK((renderer->GetGfxContext()->GetRect() == Rect{30, 0, 400, 186}));
    CHECK(!renderer->CaptureWindow(nullptr, nullptr, nullptr) && renderer->FlushSurfaces() == waitsForSurfaces);

    HostStatistics statistics;
    renderer->GetGfxContext()->SetStatisticsSource(&statistics);
    Surface* screen = renderer->CreateSurface(0, 400, 200);
    Surface* forgotten = renderer->CreateSurface(1, 4, 2);
    forgotten->AddDirtyRect(&kVideoPlace);
    // Only removes the surface from the renderer's care; the object itself is given back at the
    // end. Its dirty rectangle must no longer count, so the next flush finds no work and leaves
    // the call counter at zero.
    renderer->DestroySurface(forgotten);
    CHECK(renderer->Flush(false, nullptr, screen) == 0 && statistics.calls == 0);
    screen->AddDirtyRect(&kVideoPlace);
    CHECK(renderer->Flush(false, nullptr, screen) == 0 && statistics.calls > 0);
    // The source is a local object, so it has to be detached before this function returns or the
    // context would keep a dangling pointer.
    renderer->GetGfxContext()->SetStatisticsSource(nullptr);

    // The second rectangle has its left edge beyond its right one, 9 against 3, so the callee also
    // meets unordered input.
    const Rect rects[] = {kVideoPlace, {9, 2, 3, 4}};
    const Point offset = {10, 20};
    renderer->AddDirtyRects(screen, nullptr, &offset, rects, 2);
    // The negative value checks that a signed char arrives with its sign.
    renderer->UpdateDecoderContexts(9, true, -2);
    GiveBack(forgotten);
    GiveBack(screen);
}

extern "C" void RestartAndGiveBack(Renderer* renderer, Context* context) {
    // Must come before Uninitialize, after which the renderer has no context left to read from.
    context->SetIWindows(renderer->GetGfxContext()->GetIWindows());
    CHECK(renderer->Uninitialize() && !renderer->GetGfxContext());
    CHECK(renderer->Initialize(context) && renderer->GetGfxContext());
    GiveBack(renderer);
}
