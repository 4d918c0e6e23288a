// Bad input and edge cases that the GDI surface and both kinds of Direct3D 9 surface must take alike.
#include "tests/gdi_d3d9/SurfaceTesting.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/LentPicture.h"
#include "tests/support/LogCapture.h"

namespace test {
namespace {

using namespace tev::gfx;

enum class Kind { Gdi, D3D9, D3D9ByGdi };

// These names also become the suffixes of the tests, so they have to follow the order of the
// enumerators and suit a test name.
std::ostream& operator<<(std::ostream& out, Kind kind) {
    return out << std::array{"Gdi", "D3D9", "D3D9ByGdi"}[static_cast<size_t>(kind)];
}

// Starts with a random picture on the surface and the same one in `expected`. A test repeats in
// `expected` whatever should have been drawn and compares the two, so damage done by a refused
// command shows as well.
class SurfaceInput : public testing::TestWithParam<Kind> {
protected:
    // Static, because it runs to initialize the session, before the members declared after it
    // exist.
    static SessionOptions Options() {
        const SessionOptions options = {
            .renderer = GetParam() == Kind::Gdi ? RendererType::Gdi : RendererType::D3D9, .width = 150, .height = 100};
        return GetParam() == Kind::D3D9ByGdi ? DrawingByGdi(options) : options;
    }

    SurfaceInput() {
        EXPECT_TRUE(DrawImage(surface, expected, 0, 0));
        // The dirty rectangles start empty, so tests can compare the list exactly.
        surface.ClearDirtyRects();
    }

    // Draws part of a bitmap in memory, with neither a source surface nor a brush. `from` is in
    // the bitmap's coordinates, and its corner lands on `to`.
    bool Blit(const RECT& from, _QWPoint to, const _QWBitmapInfo& info, const void* bits, uint32_t pitch) {
        return surface.CmdBitBlt(&from, nullptr, to, BitBltFlags::kSourceRect, nullptr, &info, bits, pitch, kSourceCopy,
                                 nullptr, nullptr);
    }

    Session session{Options()};
    GfxSurface& surface = session.Primary();
    Image expected = Noise(150, 100, 1);
};

TEST_P(SurfaceInput, BadCommandsAreRefusedAndDrawNothing) {
    // Just large enough for the 4 by 4 picture of 32 bits described below: 4 rows of 16 bytes.
    const GuardedBuffer bytes(64);
    const _QWBitmapInfo info = {4, 4, ColorspaceRgb32};
    const _QWBitmapInfo monochrome = {4, 4, ColorspaceMonochrome};
    // Four bytes times 0x40000001 is 0x100000004, which is 4 in 32 bits. With the pitch of 4 used
    // below, a row would seem to fit.
    const _QWBitmapInfo endless = {0x40000001, 0x40000001, ColorspaceRgb32};
    const RECT whole = {0, 0, 4, 4};
    const RECT inverted = {4, 4, 0, 0};
    const _QWColor red = ColorOf(0xFF0000);
    const _QWPoint origin = {};
    const _QWPoint remote = {INT32_MAX - 5, INT32_MIN};
    // 65 rows of one byte are claimed, but only 64 bytes are there.
    const _QWGlyph lying = {.heightMinusOne = 64, .widthMinusOne = 7, .bits = bytes.data(), .byteCount = 64};
    _QWTextOut lyingText = {.box = {0, 0, 90, 90}, .glyphCount = 1, .glyphs = &lying};
    _QWTextOut hugeText = {.box = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    // Says that it has one line but leaves the pointer null.
    _QWPath pathWithoutLines = {.flags = _QWPath::kKindLines, .count = 1};
    SysDecodeBuffer picture(info, bytes.data(), 16);
    // A row of 4 pixels takes 16 bytes, one more than this pitch.
    SysDecodeBuffer narrowPicture(info, bytes.data(), 15);
    SysDecodeBuffer emptyPicture;
    // These bytes are no surface, so the command has to refuse the reference without using what it
    // refers to.
    auto& foreign = reinterpret_cast<GfxSurface&>(*bytes.data());

    // The short rows start 4 bytes in, where 4 rows of 15 still fit, so only the pitch can be at
    // fault. The scroll that wraps has a width of UINT32_MAX, which in 32 bits puts its right edge
    // one pixel left of its left edge. 0xF0 copies the brush and needs no bitmap, so that case
    // fails for want of a rectangle.
    const struct {
        const char* what;
        std::function<bool()> command;
        // Left empty where only the refusal matters; the log is then not looked at.
        const char* message = "";
    } cases[] = {
        {"no palette", [&] { return surface.CmdChangePalette(0, nullptr, 1); }},
        {"no clip", [&] { return surface.CmdChangeSimpleClipRegion(nullptr); }},
        {"no clips", [&] { return surface.CmdChangeComplexClipRegion(2, nullptr); }},
        {"no pattern", [&] { return surface.CmdNewPatternBrush(nullptr, &info, 0, 0); }},
        {"undescribed pattern", [&] { return surface.CmdNewPatternBrush(bytes.data(), nullptr, 0, 0); }},
        {"no text colour", [&] { return surface.CmdChangeTextColor(nullptr); }},
        {"no background", [&] { return surface.CmdChangeTextBackgroundColor(nullptr); }},
        {"no text", [&] { return surface.CmdTextOut(nullptr); }},
        {"short glyph", [&] { return surface.CmdTextOut(&lyingText); }},
        {"huge text box", [&] { return surface.CmdTextOut(&hugeText); }},
        {"no path", [&] { return surface.CmdDrawPath(nullptr); }},
        {"no lines", [&] { return surface.CmdDrawPath(&pathWithoutLines); }},
        {"no vertices", [&] { return surface.CmdGradientFill(0, 2, nullptr, 1, bytes.data()); }},
        {"no fill", [&] { return surface.CmdSolidFill(nullptr, &red, 0, nullptr); }},
        {"inverted fill", [&] { return DrawFill(surface, inverted, 0); }, "CmdSolidFill: invalid region [4,4,0,0]."},
        {"no points", [&] { return surface.CmdSrcToSrcBitBlt(nullptr, nullptr, 1, 1, kSourceCopy, nullptr, nullptr); }},
        {"empty scroll", [&] { return Scroll(surface, {1, 1, 1, 9}, {5, 6}); },
         "CmdSrcToSrcBitBlt: invalid region [5,6,5,14]."},
        {"scroll from outside", [&] { return Scroll(surface, {150, 0, 160, 10}, {}); },
         "invalid region src [150,0,160,10], in bounds [0,0,150,100], dst [0,0,10,10], in bounds [0,0,150,100]"},
        {"scroll that wraps",
         [&] { return surface.CmdSrcToSrcBitBlt(&remote, &origin, UINT32_MAX, 9, kSourceCopy, nullptr, nullptr); }},
        {"no bitmap", [&] { return surface.CmdBitBlt(&whole, &whole, {}, 0, {}, {}, {}, 0, kSourceCopy, {}, {}); }},
        {"no bits", [&] { return Blit(whole, {}, info, nullptr, 16); }},
        {"no colour table", [&] { return Blit(whole, {}, monochrome, bytes.data(), 4); }},
        {"short rows", [&] { return Blit(whole, {}, info, bytes.data() + 4, 15); }},
        {"endless bitmap", [&] { return Blit(whole, {}, endless, bytes.data(), 4); }},
        {"inverted source", [&] { return Blit(inverted, {}, info, bytes.data(), 16); }, "CmdBitBlt: invalid region"},
        {"source beyond", [&] { return Blit({0, 4, 4, 8}, {}, info, bytes.data(), 16); }, "CmdBitBlt: invalid region"},
        {"foreign surface", [&] { return BlitSurface(surface, {}, foreign, whole); }},
        {"no brush area", [&] { return surface.CmdBitBlt({}, {}, {}, 0, {}, &info, {}, 0, 0xF0, {}, {}); }},
        {"no picture", [&] { return surface.Render(&origin, &origin, 4, 4, nullptr, nullptr); }},
        {"empty picture", [&] { return surface.Render(&origin, &origin, 4, 4, &emptyPicture, nullptr); }},
        {"narrow picture", [&] { return surface.Render(&origin, &origin, 4, 4, &narrowPicture, nullptr); }},
        {"picture far away", [&] { return surface.Render(&remote, &origin, 4, 4, &picture, nullptr); },
         "GetCmdRenderRects: invalid region src"},
    };
    for (const auto& bad : cases) {
        // A new capture for each case, so a message left by an earlier one cannot satisfy it.
        const LogCapture log;
        EXPECT_FALSE(bad.command()) << bad.what;
        EXPECT_TRUE(!*bad.message || log.Has(bad.message)) << bad.what << ": " << log.Text();
    }
    EXPECT_EQ(surface.TextTrackingDrawText(0, 0, &info, bytes.data(), 64), -1) << "text tracking is off";

    // After all the refusals the surface still draws, and this fill is the only change to be seen.
    EXPECT_TRUE(DrawFill(surface, {5, 5, 9, 9}, 0x123456));
    expected.Fill({5, 5, 9, 9}, 0x123456);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(SurfaceInput, ReadsNothingOutsideWhatItIsGiven) {
    // Rows of 15 bytes, without the padding that the host's graphics table expects.
    const Image image = Noise(5, 7, 2);
    // Ends with the last byte of the last row, so a read that rounds rows up to 16 bytes would run
    // past it.
    const GuardedBuffer packed(15 * 7);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        std::memcpy(packed.data() + 3 * i, &image.pixels[i], 3);
    const _QWBitmapInfo info = {5, 7, ColorspaceRgb24};

    // The source starts 3 columns and 2 rows before the bitmap, so the bitmap's own corner lands
    // at 13, 22. The part that does not exist is left out instead of being read.
    EXPECT_TRUE(Blit({-3, -2, INT32_MAX, INT32_MAX}, {10, 20}, info, packed.data(), 15));
    expected.Paste(image, 13, 22);
    // Of the 4 by 6 pixels, two columns fit before the right edge at 150, and the top two rows
    // fall above the surface.
    EXPECT_TRUE(Blit({1, 1, 5, 7}, {148, -2}, info, packed.data(), 15));
    expected.Paste(image.Crop({1, 1, 5, 7}), 148, -2);
    // The right edge would lie beyond INT32_MAX. The command succeeds and draws nothing, where a
    // wrapped sum might have brought it back onto the surface.
    EXPECT_TRUE(Blit({0, 0, 5, 7}, {INT32_MAX - 2, 0}, info, packed.data(), 15));

    SysDecodeBuffer picture(info, packed.data(), 15);
    const _QWPoint to = {60, 60};
    const _QWPoint from = {2, 3};
    // The huge size is cut to what is left of the picture from 2, 3 on: 5 - 2 by 7 - 3, or 3 by 4
    // pixels.
    EXPECT_TRUE(surface.Render(&to, &from, UINT32_MAX, UINT32_MAX, &picture, nullptr));
    EXPECT_EQ(surface.GetDirtyRects().back(), RectAt(60, 60, 3, 4));
    expected.Paste(image.Crop({2, 3, 5, 7}), 60, 60);

    // From index 250 a palette of 256 has room for 6 of the 10 entries announced. No more than
    // those are there to be read.
    const GuardedBuffer lastSixColors(6 * sizeof(_QWPaletteEntry));
    EXPECT_TRUE(surface.CmdChangePalette(250, reinterpret_cast<_QWPaletteEntry*>(lastSixColors.data()), 10));

    // A fill that reaches far beyond the surface is cut to its edge at 150, 100.
    EXPECT_TRUE(DrawFill(surface, {140, 90, INT32_MAX, INT32_MAX}, 0x00FF00));
    expected.Fill({140, 90, 150, 100}, 0x00FF00);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

// What the host is handed of a picture, and how many bits a pixel of its format holds to the host.
struct HostRead {
    std::span<const uint8_t> picture;
    uint32_t hostBitsPerPixel = 0;
    bool takes = false;  // the host draws it and succeeds, though the sample host could not
    int handed = 0;
};
// Global, because the entry in the host's table is a plain function pointer and its replacement
// can capture nothing.
HostRead g_hostRead;

// A host that reads the whole of each bitmap that it is handed, as its format gives it. One that it takes is not drawn
// on the sample host, so that only Vistrel can refuse it.
void ReadWholePictures(TevGraphTable& graph) {
    graph.GraphBlitDIB = [](HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                            int32_t sourceY, const void* bits, const _QWBitmapInfo* info, uint8_t rop3) {
        const std::span<const uint8_t> picture = g_hostRead.picture;
        const auto* const first = static_cast<const uint8_t*>(bits);
        // Only bitmaps that lie in the watched picture are counted and checked. The pointer may be
        // past its first byte, and the reach is then measured from there.
        if (first >= picture.data() && first < picture.data() + picture.size()) {
            ++g_hostRead.handed;
            // In 64 bits, so that the product cannot wrap. For 8 by 8 pixels of 12 bits it is 96
            // bytes, three times the 32 that the short picture has.
            const uint64_t reach = uint64_t{info->width} * info->height * g_hostRead.hostBitsPerPixel / 8;
            EXPECT_LE(first - picture.data() + reach, picture.size()) << "format " << info->colorspace;
            if (g_hostRead.takes)
                return 0;
        }
        // The sample host's own function does the drawing for everything else, so other commands
        // work as usual.
        return sample::Graphics::Table().GraphBlitDIB(dc, x, y, width, height, sourceX, sourceY, bits, info, rop3);
    };
}

// A picture whose buffer ends after the four rows that are drawn of its eight. The host would read all eight, so one
// whose format it would read by a depth that is not known here is refused, and nothing is marked dirty for it; one of
// a known depth is handed over when it is all there. Where the picture's capacity is not known, the host is trusted
// with its own format, and one of unknown depth is handed over too.
TEST_P(SurfaceInput, APictureIsHandedToTheHostOnlyWhereItCanBeReadWhole) {
    ReadWholePictures(session.host.tables.graph);
    constexpr uint32_t kPitch = 8;
    constexpr uint32_t kUnknown = 0;
    // The default capacity is the four drawn rows, 32 bytes. In the last case it is given as
    // unknown, which is what lets the format through.
    const struct {
        _Colorspace format;
        uint32_t hostBitsPerPixel;
        uint32_t capacity = 4 * kPitch;
    } unknownDepths[] = {{ColorspaceYuv420, 12},
                         {ColorspaceYuv422, 16},
                         {ColorspaceYuv444Rgb, 24},
                         {Colorspace10Bit, 32},
                         {ColorspaceYuv420, 12, kUnknown}};
    const _QWPoint from = {};
    const _QWPoint to = {20, 30};
    for (const auto& [format, hostBitsPerPixel, capacity] : unknownDepths) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", capacity " << capacity);
        // Of a capacity that is not known, all that the host reads is there.
        const GuardedBuffer held(capacity != kUnknown ? capacity : 8 * 8 * hostBitsPerPixel / 8);
        // The host is set to accept the picture, so a failure to draw it comes from the surface
        // and not from the sample host.
        g_hostRead = {held.bytes(), hostBitsPerPixel, true};
        LentPicture picture({{8, 8, format}, kPitch, capacity}, held.data());
        // One that is let through is a drawing command, whose rectangle is recorded whether or not it is drawn; the
        // Direct3D 9 surface has no texture for a format of unknown depth.
        const bool passes = capacity == kUnknown;
        // What passes the check still reaches the host's function only where GDI draws, which is
        // so for two of the three kinds.
        const bool handed = passes && GetParam() != Kind::D3D9;
        surface.ClearDirtyRects();
        EXPECT_EQ(surface.Render(&to, &from, 8, 4, &picture, nullptr), handed);
        EXPECT_EQ(surface.GetDirtyRects(), passes ? std::vector{RectAt(to.x, to.y, 8, 4)} : std::vector<RECT>{});
        EXPECT_EQ(g_hostRead.handed, handed ? 1 : 0);
    }

    surface.ClearDirtyRects();
    // The counterpart: 2 pixels of 4 bytes fill the pitch of 8, and all four rows are there, so
    // the host can read the whole picture.
    const GuardedBuffer bytes(4 * kPitch);
    const Image whole = Noise(2, 4, 4);
    std::memcpy(bytes.data(), whole.pixels.data(), bytes.size());
    // This time the host does not just accept the picture but draws it, as the pixels are compared
    // below.
    g_hostRead = {bytes.bytes(), 32};
    LentPicture picture({whole.Info(), kPitch, 4 * kPitch}, bytes.data());
    EXPECT_TRUE(surface.Render(&to, &from, 2, 4, &picture, nullptr));
    EXPECT_EQ(surface.GetDirtyRects(), std::vector{RectAt(to.x, to.y, 2, 4)});
    EXPECT_EQ(g_hostRead.handed, GetParam() == Kind::D3D9 ? 0 : 1) << "only GDI draws it";
    expected.Paste(whole, to.x, to.y);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
    // The span points into a buffer that ends with this test, so it must not stay behind in the
    // global.
    g_hostRead = {};
}

TEST_P(SurfaceInput, ABitmapWithoutAPitchHasRowsPaddedToFourBytes) {
    const Image image = Noise(5, 7, 3);
    // 15 bytes a row are rounded up to 16, which is the pitch that a pitch of 0 stands for.
    const GuardedBuffer padded(16 * 7);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        std::memcpy(padded.data() + i / 5 * 16 + i % 5 * 3, &image.pixels[i], 3);
    const _QWBitmapInfo info = {5, 7, ColorspaceRgb24};
    EXPECT_TRUE(Blit({1, 2, 5, 7}, {30, 40}, info, padded.data(), 0));
    expected.Paste(image.Crop({1, 2, 5, 7}), 30, 40);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(SurfaceInput, TheSameSolidBrushWorksAgainAfterAFillOrText) {
    constexpr uint8_t kPatternCopy = 0xF0;
    _QWTextOut text = {.box = {0, 0, 8, 8}};
    // Neither command changes a pixel: the fill uses the colour that is already there, and the
    // text has no glyphs. They matter for what they do to the selected brush.
    const std::function<bool()> between[] = {[&] { return DrawFill(surface, {0, 0, 1, 1}, expected.At(0, 0)); },
                                             [&] { return surface.CmdTextOut(&text); }};
    int x = 10;
    for (const auto& command : between) {
        EXPECT_TRUE(surface.CmdNewSolidBrush(ColorOf(0x336699)));
        EXPECT_TRUE(command());
        // The same colour as before. If the surface passed over it as already selected, while the
        // command in between had put another brush in its place, the copy below would have the
        // wrong colour.
        EXPECT_TRUE(surface.CmdNewSolidBrush(ColorOf(0x336699)));
        // 0xF0 copies the brush and ignores the source, so the area takes the brush's colour
        // whatever lies at 0, 0.
        EXPECT_TRUE(Scroll(surface, {0, 0, 10, 10}, {x, 30}, kPatternCopy));
        expected.Fill(RectAt(x, 30, 10, 10), 0x336699);
        // The second round paints beside the first, so its result cannot be covered by the earlier
        // one.
        x += 20;
    }
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(SurfaceInput, LinesAreDrawnWholeThoughTheirBoundsEndOnThem) {
    // A horizontal line, a vertical one drawn upwards and a diagonal one drawn up and to the left.
    const _QWPathLine lines[] = {{{10, 5}, {90, 5}}, {{128, 80}, {128, 20}}, {{70, 70}, {60, 60}}};
    for (const _QWPathLine& line : lines)
        EXPECT_TRUE(DrawLine(surface, line, 0xFFFFFF));
    // The rectangles end on the end points, so the first two have no area. A surface that skipped
    // such empty rectangles would lose the lines.
    EXPECT_EQ(surface.GetDirtyRects(), (std::vector<RECT>{{10, 5, 90, 5}, {128, 20, 128, 80}, {60, 60, 70, 70}}));
    expected.Fill({10, 5, 90, 6}, 0xFFFFFF);
    // A line leaves out the point where it ends. Going from y = 80 up to 20, it fills rows 80 to
    // 21, which is why the fill starts at 21.
    expected.Fill({128, 21, 129, 81}, 0xFFFFFF);
    // For the same reason the diagonal begins at 70 and stops at 61, one short of its end at 60.
    for (int i = 61; i <= 70; ++i)
        expected.At(i, i) = 0xFFFFFF;
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(SurfaceInput, GradientsAndEmptyPathsReportTheBoundsOfTheirPoints) {
    // The first corner is the lower right one, so the bounds have to be put in order. No colours
    // are given, which makes the gradient black.
    const _QWGradientVertex corners[] = {{100, 50}, {3, 4}};
    const GRADIENT_RECT mesh = {0, 1};
    _QWPath unknownKind = {.flags = 2, .start = {5, 5}};
    EXPECT_TRUE(surface.CmdGradientFill(GRADIENT_FILL_RECT_H, 2, corners, 1, &mesh));
    // Without vertices there is nothing to draw, yet the command succeeds and is recorded with
    // bounds that contain nothing.
    EXPECT_TRUE(surface.CmdGradientFill(GRADIENT_FILL_RECT_H, 0, nullptr, 0, nullptr));
    EXPECT_TRUE(surface.CmdDrawPath(&unknownKind));
    // What is recorded when no point was met: left and top at the maximum, right and bottom at 0.
    // The path's start at 5, 5 does not count, as its kind is unknown.
    const RECT none = {INT32_MAX, INT32_MAX, 0, 0};
    EXPECT_EQ(surface.GetDirtyRects(), (std::vector<RECT>{{3, 4, 100, 50}, none, none}));
    // The right and bottom edges are left out, so the gradient fills exactly its recorded bounds.
    expected.Fill({3, 4, 100, 50}, 0);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(SurfaceInput, ABitmapCopiesWhatChangedInsideBothTheAreaAndThePicture) {
    constexpr Pixel kUntouched = 0xABCDEF;
    const sample::Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
    // The area sticks out of the surface above, below and to the right. It is 70 columns wide.
    const RECT area = {100, -10, 170, 110};
    // With 75 columns against the area's 70, the last five show whether a copy keeps within the
    // area.
    Image copy(75, 120, kUntouched);
    const auto copyChanges = [&] { return bitmap->CopyBitmap(area, nullptr, copy.pixels.data(), copy.Pitch(), false); };

    EXPECT_FALSE(bitmap->HasDirtyRects());
    // Nothing has been reported as changed, but a new bitmap has copied nothing yet, so the
    // request for changes brings the whole picture.
    EXPECT_TRUE(copyChanges());
    Image wanted(75, 120, kUntouched);
    // The area starts 10 rows above the surface, so the picture's top row lands in row 10 and the
    // rows before it stay untouched.
    wanted.Paste(expected.Crop({100, 0, 150, 100}), 0, 10);
    EXPECT_TRUE(SameImage(copy, wanted)) << "the first copy takes all";
    // The first copy also leaves the whole surface in the list of dirty rectangles, which is why
    // it is cleared before the next step.
    EXPECT_EQ(surface.GetDirtyRects(), std::vector{expected.Bounds()});
    bitmap->ClearDirtyRects();

    copy = wanted = Image(75, 120, kUntouched);
    const Image patch = Noise(40, 30, 3);
    EXPECT_TRUE(DrawImage(surface, patch, 130, 85));
    EXPECT_TRUE(DrawImage(surface, patch, 70, -20));
    EXPECT_TRUE(bitmap->HasDirtyRects());
    EXPECT_TRUE(copyChanges());
    // The surface's corner at 150, 100 cuts the first patch to 20 by 15. In the copy it starts at
    // 130 - 100, 85 + 10.
    wanted.Paste(patch.Crop({0, 0, 20, 15}), 30, 95);
    // The second patch is cut by the area at x = 100 and by the surface at y = 0, which leaves its
    // last 10 columns and 10 rows.
    wanted.Paste(patch.Crop({30, 20, 40, 30}), 0, 10);
    EXPECT_TRUE(SameImage(copy, wanted));

    EXPECT_FALSE(bitmap->CopyBitmap({}, nullptr, nullptr, 600, true));
    // An empty area stands for the whole surface, whose rows of 150 pixels need 600 bytes, one
    // more than this.
    EXPECT_FALSE(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), 599, true));
    EXPECT_FALSE(bitmap->CopyBitmap({9, 9, 1, 1}, nullptr, copy.pixels.data(), 600, true));
}

TEST_P(SurfaceInput, ABitmapFillsUnpaddedMemoryAndNothingBeyond) {
    const sample::Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
    // The first two areas lie inside the surface. The third overlaps it by 10 by 10 pixels only.
    for (const RECT area : {RectAt(3, 4, 33, 21), RectAt(90, 50, 33, 21), RectAt(140, 90, 33, 21)}) {
        Image copy(33, 21);
        // Ends with the last pixel of the last row, so a write past the copied rows would leave
        // the buffer.
        const GuardedBuffer memory(copy.Pitch() * copy.height);
        EXPECT_TRUE(bitmap->CopyBitmap(area, nullptr, memory.data(), copy.Pitch(), true));
        std::memcpy(copy.pixels.data(), memory.data(), memory.size());
        EXPECT_TRUE(SameImage(copy, expected.Crop(area))) << area;
    }
}

// The prefix is empty and the names come from the operator above, so a test is called by its kind,
// such as Gdi.
INSTANTIATE_TEST_SUITE_P(, SurfaceInput, testing::Values(Kind::Gdi, Kind::D3D9, Kind::D3D9ByGdi),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace test
