/*
 * Drives a session's renderer with randomly drawn arguments, all taken from `input`, which also
 * keeps a journal of them. Except for Withdraw, the public methods reach Begin, which lets go of
 * the buffers lent for the last call and picks one of `targets_`. The surface, bitmap and decoder
 * in a target outlive the call, so what one call leaves behind meets the next one. Open and Close
 * keep a target's surface valid between calls, and Withdraw puts the session's modes, windows and
 * clip regions back so that ordinary frames can follow.
 */
#include "tests/support/hostile/HostileServer.h"

#include <cmath>

#include "tests/support/LentPicture.h"
#include "tests/support/Video.h"

namespace test {

using namespace tev::gfx;

namespace {

constexpr uint32_t kFirstOffScreenId = 100;
constexpr uint32_t kOffScreenSurfaces = 2;

}  // namespace

HostileServer::HostileServer(sample::Session& session, uint32_t seed, Reach reach)
    : input(seed, session.host.graphics.Shadow()->bitmap->width, session.host.graphics.Shadow()->bitmap->height),
      session_(session) {
    // These take the indices 0 and 1, and ReplaceSurface counts on finding them there.
    for (uint32_t index = 0; index < kOffScreenSurfaces; ++index)
        Open(targets_.emplace_back(kFirstOffScreenId + index), input.Between(1, 300), input.Between(1, 200));
    // The primary surface goes last, where Begin favours it. It belongs to the session, and Close
    // tells it by its id and does not release it.
    if (reach == Reach::OnScreenToo)
        targets_.emplace_back(kPrimarySurfaceId, &session.Primary());
}

HostileServer::~HostileServer() {
    for (Target& target : targets_)
        Close(target);
}

// A size that came from `input` may be refused, so a modest one is tried next. If that fails too
// this throws, because the other methods use `target.surface` without a check.
void HostileServer::Open(Target& target, uint32_t width, uint32_t height) {
    target.surface = session_.Renderer().CreateSurface(target.id, width, height);
    if (!target.surface)
        target.surface = session_.Renderer().CreateSurface(target.id, 33, 17);
    if (!target.surface)
        throw std::runtime_error("an honest surface was refused after" + input.TakeJournal());
}

// Lets go of the decoder and the bitmap before the surface, as the bitmap is deleted through it.
// An off-screen target ends up with null in all three, so closing it a second time does nothing.
void HostileServer::Close(Target& target) {
    target.decoder.reset();
    if (target.bitmap)
        target.surface->DeleteGfxBitmap(target.bitmap.get());
    target.bitmap.reset();
    if (target.surface && target.id != kPrimarySurfaceId) {
        session_.Renderer().DestroySurface(target.surface);
        std::exchange(target.surface, nullptr)->Release();
    }
}

// Chooses the surface: the last, which may be the primary, more often than not.
HostileServer::Target& HostileServer::Begin(const char* call) {
    // Buffers lent for the call before end here, so a method must call Begin before it lends
    // anything.
    input.ReleaseBuffers();
    // With three targets the last comes up in about two calls of three: half of them directly, and
    // a third of the other half.
    Target& target = input.OneIn(2) ? targets_.back() : targets_[input.Bits() % targets_.size()];
    input.Note('\n', call, "on", target.id, ':');
    return target;
}

uint8_t HostileServer::Rop3() {
    // The unary plus makes an int of a byte, which a text stream writes as a number and not as a
    // character. Three times in four the result is a plain copy.
    return input.Note(input.OneIn(4) ? +input.OneOf<uint8_t>({input.Byte(), 0x00, 0x55, 0xF0}) : +kSourceCopy);
}

const _QWDrawHint* HostileServer::Hint() {
    return input.Lend(_QWDrawHint{_Codec(input.Between(5, 10)), input.Byte()});
}

const RECT* HostileServer::Rects(size_t count) {
    return input.Array<RECT>(count, [&] { return input.Rect(); });
}

// Calls that are to come more often own several numbers: 0 and 1 change state, 6 and 7 copy within
// a surface, and all from 9 up go to Blit.
void HostileServer::Draw() {
    switch (input.Between(0, 11)) {
        case 0:
        case 1:
            return ChangeState();
        case 2:
            return FillGradient();
        case 3: {
            GfxSurface& surface = *Begin("CmdTextOut").surface;
            surface.CmdTextOut(input.Lend(input.Text()));
            return;
        }
        case 4: {
            GfxSurface& surface = *Begin("CmdDrawPath").surface;
            surface.CmdDrawPath(input.Lend(input.Path()));
            return;
        }
        case 5: {
            GfxSurface& surface = *Begin("CmdSolidFill").surface;
            surface.CmdSolidFill(Rects(1), input.Lend(input.Color()), input.Note(input.Between(0, 2)), Hint());
            return;
        }
        case 6:
        case 7: {
            GfxSurface& surface = *Begin("CmdSrcToSrcBitBlt").surface;
            surface.CmdSrcToSrcBitBlt(input.Lend(input.Point()), input.Lend(input.Point()), input.Width(),
                                      input.Height(), Rop3(), input.Lend(_QWInvalidSource{}), Hint());
            return;
        }
        case 8: {
            GfxSurface& surface = *Begin("Render").surface;
            const HostileInput::Bitmap bitmap = input.MakeBitmap(true);
            LentPicture picture({bitmap.info, bitmap.pitch, bitmap.size}, bitmap.bits);
            // Now and then the description claims more than the buffer, whose capacity is still told right. A capacity
            // of 0 is one that is not known, and the picture is then taken at its word.
            if (bitmap.size > 0 && input.OneIn(3)) {
                // The picture was built with the true size, and only its description grows
                // afterwards. The height gains at least one row, so the claim is too large even
                // when the width gains nothing: 10 by 10 may become 10 by 11.
                picture.info.frame.width += input.Note(input.Between(0, 5), "wider");
                picture.info.frame.height += input.Note(input.Between(1, 9), "taller");
            }
            return Render(surface, input.OneIn(40) ? nullptr : &picture);
        }
        default:
            return Blit();
    }
}

// Makes one change that stays on the surface, so that later drawing calls run with it.
void HostileServer::ChangeState() {
    GfxSurface& surface = *Begin("state").surface;
    switch (input.Note(input.Between(0, 6))) {
        case 0: {
            const auto count = input.OneOf<uint16_t>({0, 1, input.Byte(), 256, 257, UINT16_MAX});
            // The buffer holds just `count` entries, so reading even one more leaves it.
            const uint8_t* const entries = input.Noise(count * sizeof(_QWPaletteEntry));
            surface.CmdChangePalette(input.Byte(), reinterpret_cast<const _QWPaletteEntry*>(entries), count);
            surface.CmdRealizePalette();
            break;
        }
        case 1:
            surface.CmdChangeNullClipRegion();
            break;
        case 2:
            surface.CmdChangeSimpleClipRegion(Rects(1));
            break;
        case 3: {
            // The count that is told and the length of the array agree, down to no rectangles at
            // all.
            const uint32_t count = input.OneOf({0, 1, 2, 15, 16, 17, 33});
            surface.CmdChangeComplexClipRegion(count, Rects(count));
            break;
        }
        case 4:
            surface.CmdNewSolidBrush(input.Color());
            break;
        case 5: {
            const HostileInput::Bitmap pattern = input.MakeBitmap(false);
            const _QWPoint origin = input.Point();
            surface.CmdNewPatternBrush(pattern.bits, input.Lend(pattern.info), origin.x, origin.y);
            break;
        }
        default:
            surface.CmdChangeTextMode();
            surface.CmdChangeTextColor(input.Lend(input.Color()));
            surface.CmdChangeTextBackgroundColor(input.Lend(input.Color()));
    }
}

void HostileServer::FillGradient() {
    GfxSurface& surface = *Begin("CmdGradientFill").surface;
    // One mode in ten is an arbitrary byte, and the others lie between 0 and
    // GRADIENT_FILL_TRIANGLE.
    const uint8_t mode = input.Note(input.OneIn(10) ? input.Byte() : input.Between(0, GRADIENT_FILL_TRIANGLE));
    const uint32_t vertexCount = input.Between(0, 4);
    const auto* const vertices = input.Array<_QWGradientVertex>(vertexCount, [&] {
        const _QWPoint at = input.Point();
        return _QWGradientVertex{at.x, at.y, uint16_t(input.Bits()), uint16_t(input.Bits()), uint16_t(input.Bits())};
    });
    const uint32_t meshCount = input.Between(0, 2);
    // A triangle takes three indices and any other mode two, so a mesh count of 2 gives six or
    // four.
    const auto* const mesh = input.Array<uint32_t>(meshCount * (mode == GRADIENT_FILL_TRIANGLE ? 3 : 2), [&] {
        // Most indices name a vertex that exists. The test for no vertices must come first, as a
        // remainder by zero is undefined; an extreme index is used then, and otherwise one time in
        // twenty.
        return input.Note(vertexCount == 0 || input.OneIn(20) ? input.Extreme() : input.Bits() % vertexCount);
    });
    surface.CmdGradientFill(mode, vertexCount, vertices, meshCount, mesh);
}

void HostileServer::Blit() {
    GfxSurface& surface = *Begin("CmdBitBlt").surface;
    const uint8_t flags = input.Note(+input.Byte());
    // One number more than there are targets stands for the primary surface, so it is read from
    // even when it is not a target itself.
    const uint32_t index = input.Note(input.Bits() % (targets_.size() + 1));
    GfxSurface* source = index < targets_.size() ? targets_[index].surface : &session_.Primary();
    // Now and then the source is no surface but the address of a buffer of no bytes, so there is
    // nothing behind it to read.
    if (input.OneIn(30))
        source = reinterpret_cast<GfxSurface*>(input.Noise(0));
    const HostileInput::Bitmap bitmap = input.MakeBitmap(true);
    surface.CmdBitBlt(Rects(1), Rects(1), input.Point(), flags, source, input.Lend(bitmap.info), bitmap.bits,
                      bitmap.pitch, Rop3(), input.Lend(_QWInvalidSource{}), Hint());
}

void HostileServer::Render(GfxSurface& surface, IDecodeBuffer* picture) {
    surface.Render(input.Lend(input.Point()), input.Lend(input.OneIn(2) ? input.Point() : _QWPoint{}), input.Width(),
                   input.Height(), picture, Hint());
}

void HostileServer::TrackText() {
    GfxSurface& surface = *Begin("text tracking").surface;
    const _QWPoint at = input.Point();
    const HostileInput::Bitmap tile = input.MakeBitmap(false);
    // One time in five the data is shorter than the tile's description says, or just as long. The
    // added 1 allows the full size and keeps the remainder defined for a tile of no bytes. The
    // buffer is as long as the size that is told.
    const uint32_t size = input.Note(input.OneIn(5) ? input.Bits() % (tile.size + 1) : tile.size);
    surface.TextTrackingDrawText(at.x, at.y, input.Lend(tile.info), input.Noise(size), size);
    // The first deletion matches the rectangle of the text just drawn. The second starts at the
    // same point with an extent of its own, and may follow the first.
    if (input.OneIn(4))
        surface.TextTrackingDeleteText(at.x, at.y, tile.info.width, tile.info.height);
    if (input.OneIn(4))
        surface.TextTrackingDeleteText(at.x, at.y, input.Width(), input.Height());
    if (input.OneIn(3))
        surface.FlushText();
}

// Gives the target a new decoder or, one time in three if it has one, initializes the old one
// again, at times straight after Terminate. The decoder may be null afterwards, which Decode
// checks.
void HostileServer::StartDecoder(Target& target) {
    const RECT place = input.Place();
    const _Colorspace format = input.OneIn(8) ? input.Colorspace() : _Colorspace(input.Note(input.Between(9, 14)));
    const _Colorspace source = input.OneIn(2) ? ColorspaceYuv420 : format;
    const float scale = input.OneOf({1.0f, 0.0f, -1.0f, NAN, INFINITY});
    if (target.decoder && input.OneIn(3)) {
        if (input.OneIn(3))
            target.decoder->Terminate();
        target.decoder->Initialize(source, input.Lend(place), scale, nullptr);
        return;
    }
    // Being listed three times, 6 comes up in three of seven draws.
    const auto codec = _Codec(input.Note(input.OneOf({6u, 6u, 6u, 7u, 9u, 8u, input.Extreme()})));
    // The new decoder is created before `reset` lets the old one go, so for a moment the surface
    // has both.
    target.decoder.reset(session_.Renderer().CreateDecoder(codec, source, input.Lend(place), scale, nullptr,
                                                           !input.OneIn(4), target.surface));
}

void HostileServer::Decode() {
    Target& target = Begin("decoder");
    if (!target.decoder || input.OneIn(2))
        StartDecoder(target);
    if (!target.decoder)
        return;

    // Stays all zero if GetDestRect does not fill it in.
    RECT place = {};
    target.decoder->GetDestRect(&place);
    // A side that is negative or larger than kLargestRealSide is replaced by 16, so that a real
    // frame can be made whatever place the decoder was given.
    const auto fitting = [&](int32_t side) { return side >= 0 && side <= HostileInput::kLargestRealSide ? side : 16; };
    const kelvor::Frame frame =
        NoiseFrame(target.decoder->GetColorspace(), {0, 0, fitting(Width(place)), fitting(Height(place))}, 1);
    // One stream in eight is cut short, by at least one byte.
    const uint32_t size = input.OneIn(8) ? input.Bits() % frame.Size() : frame.Size();
    // The bytes are copied into a lent buffer of just `size` bytes, so a decoder that reads past a
    // cut stream leaves the buffer and does not find the rest of the frame.
    const uint8_t* const bitstream =
        input.Array<uint8_t>(size, [next = frame.Bitstream()]() mutable { return *next++; });
    IDecodeBuffer* const picture =
        target.decoder->Decode(bitstream, size, 1, input.Noise(0), input.Byte(), !input.OneIn(8), input.Lend(false));
    // One time in eight the picture goes to the first target, which need not be the one its
    // decoder was made for. It is passed on without a check for null.
    Render(*(input.OneIn(8) ? targets_.front() : target).surface, picture);
}

void HostileServer::CopyBitmap() {
    Target& target = Begin("CopyBitmap");
    // The bitmap is made on first use and kept until Close, so later copies find what earlier ones
    // left in it.
    if (!target.bitmap)
        target.bitmap.reset(target.surface->CreateGfxBitmap());
    const bool whole = input.OneIn(4);
    const RECT area = whole ? RECT{} : input.Rect();
    const RECT bounds = RectFromSize(target.surface->GetWidth(), target.surface->GetHeight());
    // An empty area asks for the whole surface, so the memory is reckoned from its bounds.
    const RECT copied = whole || IsRectEmptyZero(area) ? bounds : area;

    // Only as much memory as the surface can fill: rows and columns beyond it must not be touched.
    const RECT filled = Intersection(copied, bounds);
    // Measured from the left of the copied area and not of the visible part, as the destination
    // begins at the area's corner. For columns -10 to 50 of a surface 40 wide this is (40 + 10) *
    // 4 = 200 bytes. The rows are counted alike.
    const uint64_t rowBytes = IsEmpty(filled) ? 0 : (int64_t{filled.right} - copied.left) * 4;
    const uint64_t rows = IsEmpty(filled) ? 0 : int64_t{filled.bottom} - copied.top;
    // One pitch in three may not fit the row. If rowBytes is 0, rowBytes - 1 wraps around and the
    // cast leaves UINT32_MAX.
    const auto pitch = input.Note(
        uint32_t(input.OneIn(3) ? input.OneOf<uint64_t>({0, rowBytes - 1, rowBytes + 3, input.Extreme()}) : rowBytes));
    constexpr uint64_t kMostBytes = 4 << 20;
    // The last row needs no padding: three rows of 200 bytes at a pitch of 203 take 2 * 203 + 200
    // = 606. A pitch shorter than the row limits the last row too.
    const uint64_t size = rows > 0 ? (rows - 1) * pitch + std::min<uint64_t>(rowBytes, pitch) : 0;
    // An extreme pitch can ask for gigabytes, so copies of more than 4 MiB are left out.
    if (target.bitmap && size <= kMostBytes) {
        const GuardedBuffer destination(size);
        target.bitmap->CopyBitmap(area, nullptr, input.OneIn(40) ? nullptr : destination.data(), pitch, input.OneIn(2));
    }
}

void HostileServer::Flush() {
    GfxSurface* const chosen = Begin("Flush").surface;
    // `surface` may be an address with no surface behind it and is only handed on. What is called
    // on a surface directly uses `chosen`.
    GfxSurface* const surface = input.OneIn(10) ? reinterpret_cast<GfxSurface*>(input.Noise(0)) : chosen;
    GfxRenderer& renderer = session_.Renderer();
    switch (input.Note(input.Between(0, 4))) {
        case 0: {
            const uint8_t count = input.OneOf({0, 1, 3, 101, 255});
            renderer.AddDirtyRects(surface, Hint(), input.OneIn(2) ? input.Lend(input.Point()) : nullptr, Rects(count),
                                   count);
            chosen->AddDirtyRect(Rects(1));
            renderer.Flush(false, nullptr, surface);
            break;
        }
        case 1:
            renderer.Flush(input.OneIn(2), input.Lend(UpdateRegionHolder{}), surface);
            renderer.FlushSurfaces();
            break;
        default:
            // A repaint is presented only between two frames.
            renderer.Flush(false, nullptr, chosen);
            // What the other surfaces still have pending is dropped too, so that the repaint
            // starts with no frame under way.
            for (Target& target : targets_)
                target.surface->ClearDirtyRects();
            session_.host.Repaint(renderer, input.Rect(), surface);
    }
}

void HostileServer::ReplaceSurface() {
    Begin("CreateSurface");
    // Begin's choice is not used here. Counting only the off-screen targets keeps the primary
    // surface from being replaced.
    Target& target = targets_[input.Note(input.Bits() % kOffScreenSurfaces)];
    // The terminated surface stays in its target, so later calls still reach it.
    if (input.OneIn(8))
        return target.surface->Terminate();
    // The id may be used again before its first surface has gone.
    Target old = std::exchange(target, {target.id});
    // Closing first frees the id for the new surface; otherwise two surfaces share it until the
    // last line. That line may then close `old` a second time, which does nothing.
    if (input.OneIn(2))
        Close(old);
    const uint32_t width = input.Side();
    Open(target, width, input.Side());
    Close(old);
}

void HostileServer::ChangeMode() {
    Begin("mode");
    if (input.OneIn(6))
        return session_.Context().SetDimSettings(input.Note(+input.Byte(), "dim"), input.Extent(100));
    if (input.OneIn(4)) {
        session_.library.GfxRegisterSeamless(&session_.Renderer(),
                                             input.OneIn(8) ? nullptr : session_.host.seamless.Head());
        session_.library.GfxSetSeamlessMode(&session_.Renderer(), input.Note(input.OneIn(2), "seamless"));
        return;
    }
    const GfxGraphParams params = {.flags = input.Note(input.Bits() % 16),
                                   .viewOffset = input.Point(),
                                   .viewWidth = input.Side(),
                                   .viewHeight = input.Side(),
                                   .mainWindowWidth = input.Side(),
                                   .mainWindowHeight = input.Side(),
                                   .scaling = input.Note(input.OneIn(2) ? input.Extreme() : 0),
                                   .scrolling = input.Note(input.OneIn(3) ? input.Extreme() : 0)};
    // The host's answers change before the call, so that a renderer that asks for the sizes during
    // it hears those in `params`.
    session_.host.answers.viewSize = {LONG(params.viewWidth), LONG(params.viewHeight)};
    session_.host.answers.windowSize = {LONG(params.mainWindowWidth), LONG(params.mainWindowHeight)};
    session_.library.GfxSetGraphParam(&session_.Renderer(), input.Lend(params));
}

void HostileServer::ChangeSeamlessWindow() {
    const Target& target = Begin("seamless window");
    sample::SeamlessWindows& list = session_.host.seamless;
    session_.library.GfxRegisterSeamless(&session_.Renderer(), list.Head());
    session_.library.GfxSetSeamlessMode(&session_.Renderer(), true);

    const RECT place = input.Place();
    const RECT onScreen = RectAt(800, 500, input.Between(1, 200), input.Between(1, 200));
    // No more than two windows are opened, and after that one of them is moved. Withdraw closes
    // them.
    if (windows_.size() < 2)
        windows_.push_back(list.Open(place, onScreen));
    else
        list.Move(windows_[input.Bits() % windows_.size()], place, onScreen);
    if (input.OneIn(3) && target.id != kPrimarySurfaceId)
        target.surface->SetTargetHandle(input.Note(input.OneIn(4), "unbinds"), windows_.back());
}

void HostileServer::Withdraw() {
    for (Target& target : targets_) {
        target.decoder.reset();
        target.surface->CmdChangeNullClipRegion();
        target.surface->ResetTextTracking();
    }
    session_.EndFrame();
    for (Target& target : targets_)
        target.surface->ClearDirtyRects();
    // The list is emptied as it is read, so a second Withdraw does not close a window again.
    for (const HWND window : std::exchange(windows_, {}))
        session_.host.seamless.Close(window);
    session_.Context().SetDimSettings(0, 0);
    session_.SetSeamless(false);
    // An offset holds in every mode.
    const GfxGraphParams noOffset = {.flags = GfxGraphParams::kApplyViewOffset};
    session_.library.GfxSetGraphParam(&session_.Renderer(), &noOffset);
    session_.ShowUnscaled();
}

}  // namespace test
