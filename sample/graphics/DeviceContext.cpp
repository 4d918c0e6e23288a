#include "sample/graphics/DeviceContext.h"

#include <utility>

namespace sample {
namespace {

constexpr uint8_t kPlainCopy = SRCCOPY >> 16;

// Puts a context's clip region and brush into its HDC, and takes them out again.
class [[nodiscard]] AppliedState {
public:
    explicit AppliedState(const DeviceContext& context) : hdc_(context.hdc), clipped_(context.state.clip) {
        const DeviceContext::State& state = context.state;
        if (state.clip)
            SelectClipRgn(hdc_, state.clip->Handle());
        if (state.brush)
            state.brush->SelectInto(hdc_, state.palette, state.brushOrigin.x, state.brushOrigin.y);
    }

    AppliedState(const AppliedState&) = delete;
    AppliedState& operator=(const AppliedState&) = delete;

    ~AppliedState() {
        SelectObject(hdc_, GetStockObject(WHITE_BRUSH));
        if (clipped_)
            SelectClipRgn(hdc_, nullptr);
        // Others read the bitmap's memory directly.
        GdiFlush();
    }

private:
    HDC hdc_;
    bool clipped_;
};

DWORD RasterOperation(uint8_t rop3) {
    return rop3 == kPlainCopy ? SRCCOPY : DWORD{rop3} << 16;
}

// Both are truth tables: that of a ROP2 is its code less one, and that of the ROP3 repeats it for either source bit.
uint8_t Rop3Of(int rop2) {
    const int withoutPen = (rop2 - 1) & 3;
    const int withPen = (rop2 - 1) >> 2;
    return static_cast<uint8_t>(withoutPen * 0x05 | withPen * 0x50);
}

bool IsDrawable(POINT point) {
    return Area::Drawable().Contains(point.x, point.y);
}

}  // namespace

DeviceContext::DeviceContext() : HGDC{}, target_(std::make_shared<Target>()) {
    target_->hdc = Own(CreateCompatibleDC(nullptr));
    hdc = target_->hdc.get();
    target_->stockBitmap = GetCurrentObject(hdc, OBJ_BITMAP);
}

DeviceContext::DeviceContext(const Area& size, _Colorspace format) : DeviceContext() {
    const _QWBitmapInfo info = {static_cast<uint32_t>(size.Width()), static_cast<uint32_t>(size.Height()), format};
    SelectBitmap(std::make_shared<Bitmap>(info, Palette{}));
}

void DeviceContext::ShareTarget(const DeviceContext& other) {
    target_ = other.target_;
    hdc = other.hdc;
    bitmap = other.bitmap;
}

bool DeviceContext::SelectBitmap(std::shared_ptr<Bitmap> selected) {
    if (!SelectObject(target_->hdc.get(), selected ? selected->handle : target_->stockBitmap))
        return false;
    bitmap = selected.get();
    target_->bitmap = std::move(selected);
    return true;
}

Area DeviceContext::Extent() const {
    RECT box = {};
    GetClipBox(hdc, &box);
    return Area::Of(box);
}

bool DeviceContext::Fill(const Area& area) {
    return PatternBlit(area, Rop3Of(state.rop2));
}

bool DeviceContext::Fill(const Region& region) {
    const AppliedState applied(*this);
    const int before = SetROP2(hdc, state.rop2);
    const bool painted = PaintRgn(hdc, region.Handle());
    SetROP2(hdc, before);
    return painted;
}

bool DeviceContext::PatternBlit(const Area& area, uint8_t rop3) {
    const Area to = area & Extent();
    const AppliedState applied(*this);
    return to.IsEmpty() || PatBlt(hdc, to.X(), to.Y(), to.Width(), to.Height(), RasterOperation(rop3));
}

bool DeviceContext::Blit(const Area& area, const DeviceContext& source, POINT from, uint8_t rop3) {
    const int64_t dx = area.left - from.x;
    const int64_t dy = area.top - from.y;
    const Area to = area & Extent() & source.Extent().Moved(dx, dy);
    if (to.IsEmpty())
        return true;
    const Area read = to.Moved(-dx, -dy);
    if (MixesInPattern(rop3) || (source.hdc == hdc && rop3 != kPlainCopy && !(read & to).IsEmpty())) {
        DeviceContext operand(to);
        return operand.Blit(operand.Extent(), source, {read.X(), read.Y()}, kPlainCopy) &&
               BlitStaged(to, operand, rop3);
    }
    const AppliedState applied(*this);
    return BitBlt(hdc, to.X(), to.Y(), to.Width(), to.Height(), source.hdc, read.X(), read.Y(), RasterOperation(rop3));
}

bool DeviceContext::BlitDib(const Area& area, const void* bits, const _QWBitmapInfo& info, POINT from, uint8_t rop3) {
    const _QWColor contextColors[] = {state.textColor, state.backgroundColor};
    _QWBitmapInfo colored = info;
    if (!colored.colorTable)
        colored.colorTable = contextColors;
    DibFormat format(colored, state.palette);

    const int64_t dx = area.left - from.x;
    const int64_t dy = area.top - from.y;
    const Area to = area & Extent() & Area::At(dx, dy, info.width, info.height);
    if (to.IsEmpty())
        return true;
    const Area read = to.Moved(-dx, -dy);
    if (MixesInPattern(rop3)) {
        DeviceContext operand(to);
        operand.state.palette = state.palette;
        return operand.BlitDib(operand.Extent(), bits, colored, {read.X(), read.Y()}, kPlainCopy) &&
               BlitStaged(to, operand, rop3);
    }

    // GDI counts source rows from the bottom, so it is shown just the rows that it is to draw.
    format.SetHeight(read.Height());
    const uint8_t* rows = static_cast<const uint8_t*>(bits) + read.top * format.Pitch();
    const AppliedState applied(*this);
    return StretchDIBits(hdc, to.X(), to.Y(), to.Width(), to.Height(), read.X(), 0, read.Width(), read.Height(), rows,
                         format.Info(), DIB_RGB_COLORS, RasterOperation(rop3)) != 0;
}

bool DeviceContext::MixesInPattern(uint8_t rop3) const {
    return state.brush && state.brush->IsPattern() && (rop3 >> 4) != (rop3 & 0xF);
}

// Wine carries a ROP3 out in several passes. They misplace a pattern unless source and destination both start at the
// origin, and in an overlapping blit the later ones read what the earlier ones wrote.
bool DeviceContext::BlitStaged(const Area& to, const DeviceContext& operand, uint8_t rop3) {
    DeviceContext result(to);
    if (!result.Blit(result.Extent(), *this, {to.X(), to.Y()}, kPlainCopy))
        return false;
    if (state.brush)
        state.brush->SelectInto(result.hdc, state.palette, state.brushOrigin.x - to.left, state.brushOrigin.y - to.top);
    return BitBlt(result.hdc, 0, 0, to.Width(), to.Height(), operand.hdc, 0, 0, RasterOperation(rop3)) &&
           Blit(to, result, {}, kPlainCopy);
}

bool DeviceContext::DrawLineTo(POINT end) {
    const POINT line[] = {std::exchange(state.position, end), end};
    if (!std::ranges::all_of(line, IsDrawable))
        return false;
    const AppliedState applied(*this);
    const HGDIOBJ penBefore = SelectObject(hdc, GetStockObject(DC_PEN));
    const int rop2Before = SetROP2(hdc, state.rop2);
    SetDCPenColor(hdc, state.palette.Resolve(state.textColor));
    const bool drawn = Polyline(hdc, line, 2);
    SetROP2(hdc, rop2Before);
    SelectObject(hdc, penBefore);
    return drawn;
}

bool DeviceContext::FillGradient(std::span<const _QWGradientVertex> vertices, const void* mesh, uint32_t meshCount,
                                 uint8_t mode) {
    if (mode > GRADIENT_FILL_TRIANGLE)
        return false;
    const size_t corners = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    for (const ULONG index : std::span(static_cast<const ULONG*>(mesh), corners * meshCount)) {
        if (index >= vertices.size() || !IsDrawable({vertices[index].x, vertices[index].y}))
            return false;
    }
    const AppliedState applied(*this);
    return GradientFill(hdc, reinterpret_cast<TRIVERTEX*>(const_cast<_QWGradientVertex*>(vertices.data())),
                        vertices.size(), const_cast<void*>(mesh), meshCount, mode);
}

}  // namespace sample
