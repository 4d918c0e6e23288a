/*
 * Carries out a command value on a real surface and puts it into words. Perform picks the surface
 * by id and lets std::visit choose the matching overload of Performer, which turns the plain
 * fields into surface calls and returns whether they succeeded. Pixels are lent to those calls
 * through LentBits for the length of one command. Describe takes the name by the variant's index
 * and leaves the details to DescribeFields.
 */
#include "tests/support/stream/Commands.h"

#include <sstream>

#include "sample/VistrelLibrary.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/LentPicture.h"
#include "tests/support/Printers.h"

namespace test::command {
namespace {

using namespace tev::gfx;

// A host's own buffer, whose last byte lies before a guard page.
class LentBits final : private GuardedBuffer, public LentPicture {
public:
    // GuardedBuffer has to stay the first base: bases are built in that order, and data() must be
    // ready when LentPicture receives it. The colour table is only pointed to, so the Bits must
    // outlive this object.
    explicit LentBits(const Bits& bits)
        : GuardedBuffer(bits.bytes.data(), bits.bytes.size()),
          LentPicture(
              {{static_cast<uint32_t>(bits.width), static_cast<uint32_t>(bits.height), bits.format}, bits.pitch},
              data()) {
        info.capacity = bits.bytes.size();
        if (bits.format == ColorspaceMonochrome)
            info.frame.colorTable = bits.colors.data();
    }
};

_QWPoint PointOf(POINT point) {
    return {point.x, point.y};
}

// A flag tells a field that was given from one left at zero, so black can be set as a pen colour.
// An absent field raises no flag, and the model then keeps the earlier pen.
_QWPath PathWith(const Pen& pen, uint8_t kind, size_t count) {
    _QWPath path = {.flags = kind, .count = static_cast<uint32_t>(count)};
    if (pen.color) {
        path.flags |= _QWPath::kNewPenColor;
        path.penColor = *pen.color;
    }
    if (pen.mixModeIndex) {
        path.flags |= _QWPath::kNewMixMode;
        path.mixModeIndex = *pen.mixModeIndex;
    }
    return path;
}

struct Performer {
    GfxSurface& surface;
    const std::vector<GfxSurface*>& surfaces;
    GfxRenderer* renderer;

    bool operator()(const SetPalette& c) const {
        return surface.CmdChangePalette(c.first, c.entries.data(), c.entries.size()) && surface.CmdRealizePalette();
    }

    bool operator()(const SetClip& c) const {
        if (c.rects.empty())
            return surface.CmdChangeNullClipRegion();
        return c.rects.size() == 1 ? surface.CmdChangeSimpleClipRegion(c.rects.data())
                                   : surface.CmdChangeComplexClipRegion(c.rects.size(), c.rects.data());
    }

    bool operator()(const SetSolidBrush& c) const { return surface.CmdNewSolidBrush(c.color); }

    bool operator()(const SetPatternBrush& c) const {
        // These bits go away on return, yet later commands draw with the brush, so the surface
        // must not depend on them after the call.
        LentBits bits(c.pattern);
        return surface.CmdNewPatternBrush(bits.GetResource(), &bits.info.frame, c.origin.x, c.origin.y);
    }

    bool operator()(const SetTextStyle& c) const {
        // CmdChangeTextMode takes no mode, so toggleMode says whether to flip it, not which mode
        // results.
        return (!c.toggleMode || surface.CmdChangeTextMode()) && surface.CmdChangeTextColor(&c.color) &&
               surface.CmdChangeTextBackgroundColor(&c.background);
    }

    bool operator()(const Fill& c) const {
        return surface.CmdSolidFill(&c.rect, c.color ? &*c.color : nullptr, c.clipped, nullptr);
    }

    bool operator()(const Scroll& c) const {
        const _QWPoint to = PointOf(c.to);
        const _QWPoint from = {c.from.left, c.from.top};
        return surface.CmdSrcToSrcBitBlt(&to, &from, Width(c.from), Height(c.from), c.rop3, nullptr, nullptr);
    }

    bool operator()(const BlitBitmap& c) const {
        LentBits bits(c.source);
        return surface.CmdBitBlt(c.from ? &*c.from : nullptr, nullptr, PointOf(c.to),
                                 c.from ? BitBltFlags::kSourceRect : 0, nullptr, &bits.info.frame, bits.GetResource(),
                                 c.source.pitch, c.rop3, nullptr, nullptr);
    }

    bool operator()(const BlitSurface& c) const {
        // With kSourceSurface the source comes as a surface pointer, so frame, bits and pitch stay
        // empty. The source may be the target itself.
        const uint8_t flags = BitBltFlags::kSourceRect | BitBltFlags::kSourceSurface |
                              (c.blend ? BitBltFlags::kBlend : 0) | (c.save ? BitBltFlags::kSaveDestination : 0);
        return surface.CmdBitBlt(&c.from, nullptr, PointOf(c.to), flags, surfaces[c.source], nullptr, nullptr, 0,
                                 c.rop3, nullptr, nullptr);
    }

    bool operator()(const BlitBrush& c) const {
        const _QWBitmapInfo unused = {};
        return surface.CmdBitBlt(nullptr, &c.rect, {}, 0, nullptr, &unused, nullptr, 0, c.rop3, nullptr, nullptr);
    }

    bool operator()(const RenderPicture& c) const {
        LentBits bits(c.source);
        const _QWPoint to = PointOf(c.to);
        const _QWPoint from = {c.from.left, c.from.top};
        return surface.Render(&to, &from, Width(c.from), Height(c.from), &bits, nullptr);
    }

    bool operator()(const Video& c) const {
        // The decoder lives until the return, so its picture is rendered before it is released. A
        // software decoder counts as failure, since the command is meant for the GPU path.
        const sample::Owned<GfxDecoder> decoder(
            renderer->CreateDecoder(CodecDefault, c.frame.Format(), &c.rect, 1, nullptr, c.hardware, &surface));
        if (!decoder || decoder->GetDecoderType() == DecoderType::Software)
            return false;
        bool decoded = false;
        IDecodeBuffer* picture = decoder->Decode(c.frame.Bitstream(), c.frame.Size(), 1, &decoded, 0, true, &decoded);
        const _QWPoint to = {c.rect.left, c.rect.top};
        const _QWPoint from = {};
        return decoded && surface.Render(&to, &from, Width(c.rect), Height(c.rect), picture, nullptr);
    }

    bool operator()(const Text& c) const {
        std::vector<_QWGlyph> glyphs;
        for (const auto& [shape, offset, advance] : c.glyphs) {
            // Sizes are stored less one, 8 rows as 7, so a glyph needs at least one row and one
            // column: 0 - 1u would wrap round.
            glyphs.push_back({.heightMinusOne = shape.height - 1u,
                              .widthMinusOne = shape.width - 1u,
                              .offset = PointOf(offset),
                              .advance = PointOf(advance),
                              .bits = shape.bytes.data(),
                              .byteCount = static_cast<uint32_t>(shape.bytes.size())});
        }
        // data() is taken only after the loop, since push_back may move the array.
        _QWTextOut text = {c.box, static_cast<int32_t>(glyphs.size()), PointOf(c.pen), 0, glyphs.data()};
        return surface.CmdTextOut(&text);
    }

    bool operator()(const Lines& c) const {
        _QWPath path = PathWith(c.pen, _QWPath::kKindLines, c.lines.size());
        path.start = c.lines.front().from;
        path.lines = c.lines.data();
        return surface.CmdDrawPath(&path);
    }

    bool operator()(const Strokes& c) const {
        // Each segment points at steps inside the command, which stay put while the path is drawn;
        // copies made in the loop would be gone by then.
        std::vector<_QWPathSegment> segments;
        for (const auto& [turn, steps] : c.segments)
            segments.push_back({turn, {}, static_cast<uint32_t>(steps.size()), steps.data()});
        _QWPath path = PathWith(c.pen, _QWPath::kKindStrokes, segments.size());
        path.start = PointOf(c.start);
        path.segments = segments.data();
        return surface.CmdDrawPath(&path);
    }

    bool operator()(const Gradient& c) const {
        // The 8-bit value goes into the high byte of 16. The far corner lies one past the last
        // pixel: start 10, step 2 and width 20 give 50 there and 48 on the last pixel. The far
        // value must also stay within 0 to 255, as 256 << 8 becomes 0 in 16 bits.
        const auto vertex = [&](int x, int y, int steps) {
            const auto channel = [&](int i) { return static_cast<uint16_t>((c.start[i] + steps * c.step[i]) << 8); };
            return _QWGradientVertex{x, y, channel(0), channel(1), channel(2)};
        };
        const _QWGradientVertex corners[] = {
            vertex(c.rect.left, c.rect.top, 0),
            vertex(c.rect.right, c.rect.bottom, c.vertical ? Height(c.rect) : Width(c.rect))};
        const GRADIENT_RECT mesh = {0, 1};
        return surface.CmdGradientFill(c.vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H, 2, corners, 1, &mesh);
    }
};

// Indexed by a type's position in Action. The assertion checks only the count, so a new command
// must take the same place in both lists.
constexpr const char* kNames[] = {"SetPalette",   "SetClip",   "SetSolidBrush", "SetPatternBrush",
                                  "SetTextStyle", "Fill",      "Scroll",        "BlitBitmap",
                                  "BlitSurface",  "BlitBrush", "RenderPicture", "Text",
                                  "Lines",        "Strokes",   "Gradient",      "Video"};
static_assert(std::size(kNames) == std::variant_size_v<Action>);

// Finds out at compile time which fields a command has. A type with none of them, such as
// SetSolidBrush, adds nothing to its name.
template <class T>
void DescribeFields(std::ostream& out, const T& c) {
    if constexpr (requires { c.rect; })
        out << ' ' << c.rect;
    if constexpr (requires { c.box; })
        out << ' ' << c.box;
    if constexpr (requires { c.rects; })
        out << " of " << c.rects.size() << " rectangles";
    if constexpr (requires { c.source.format; })
        out << ' ' << c.source.width << 'x' << c.source.height << " in format " << c.source.format;
    if constexpr (requires { c.from; }) {
        // An optional takes both kinds of `from`, the plain RECT and the one that may be absent.
        if (const std::optional<RECT> from = c.from)
            out << " from " << *from;
        out << " to (" << c.to.x << ", " << c.to.y << ')';
    }
    if constexpr (requires { c.blend; })
        out << " of surface " << c.source << (c.blend ? ", blended" : "") << (c.save ? ", saving" : "");
    // The cast prints a number instead of a character, 0xCC as cc. std::hex stays in force on the
    // stream, so this has to remain the last field.
    if constexpr (requires { c.rop3; })
        out << " with ROP3 " << std::hex << int{c.rop3};
}

}  // namespace

// The id is not checked: it must lie within `surfaces`, and its entry must not be null.
bool Perform(const Command& command, const std::vector<GfxSurface*>& surfaces, GfxRenderer* renderer) {
    return std::visit(Performer{*surfaces[command.surface], surfaces, renderer}, command.action);
}

std::string Describe(const Command& command) {
    std::ostringstream out;
    out << "surface " << command.surface << ": " << kNames[command.action.index()];
    std::visit([&](const auto& action) { DescribeFields(out, action); }, command.action);
    return out.str();
}

}  // namespace test::command
