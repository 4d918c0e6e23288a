#include "sample/graphics/Graphics.h"

namespace sample {
namespace {

constexpr int32_t kFailure = -1;

Graphics* g_graphics = nullptr;

// Makes a table entry of a function that fails by returning false or by throwing.
template <auto Function, class... Arguments>
int32_t Entry(Arguments... arguments) {
    try {
        if constexpr (std::is_void_v<decltype(Function(arguments...))>)
            return Function(arguments...), 0;
        else
            return Function(arguments...) ? 0 : kFailure;
    } catch (const std::exception&) {
        return kFailure;
    }
}

template <class T>
T* Required(T* pointer) {
    if (!pointer)
        throw std::invalid_argument("null argument");
    return pointer;
}

// By the host's mix mode.
constexpr int kRop2[] = {R2_BLACK,      R2_COPYPEN,     R2_NOP,         R2_NOT,         R2_MASKPEN, R2_MASKPENNOT,
                         R2_MASKNOTPEN, R2_MERGEPEN,    R2_MERGEPENNOT, R2_MERGENOTPEN, R2_XORPEN,  R2_NOTCOPYPEN,
                         R2_NOTMASKPEN, R2_NOTMERGEPEN, R2_NOTXORPEN,   R2_WHITE};

}  // namespace

struct Graphics::Entries {
    static std::shared_ptr<DeviceContext> Context(HGDC* dc) {
        if (dc == g_graphics->Screen())
            return g_graphics->screen_;
        return dc == g_graphics->Shadow() ? g_graphics->shadow_ : g_graphics->contexts_.Find(dc);
    }

    static void CreateContext(HGDC* /*screen*/, HGDC** dc) {
        HGDC*& out = *Required(dc);
        out = g_graphics->contexts_.Lend(std::make_shared<DeviceContext>());
    }

    static void DeleteContext(HGDC** dc) { g_graphics->contexts_.TakeBack(*Required(dc)); }

    static void CreateSection(HGDC* dc, const _QWBitmapInfo* info, void*, HostBitmap** bitmap, void*) {
        HostBitmap*& out = *Required(bitmap);
        out = g_graphics->bitmaps_.Lend(std::make_shared<Bitmap>(*Required(info), Context(dc)->state.palette));
    }

    static void DeleteSection(HostBitmap** bitmap) { g_graphics->bitmaps_.TakeBack(*Required(bitmap)); }

    static bool SelectSection(HGDC* dc, HostBitmap* bitmap) {
        return g_graphics->contexts_.Find(dc)->SelectBitmap(bitmap ? g_graphics->bitmaps_.Find(bitmap) : nullptr);
    }

    static void CreateSolid(_QWColor color, HostBrush** brush) {
        HostBrush*& out = *Required(brush);
        out = g_graphics->brushes_.Lend(std::make_shared<Brush>(color));
    }

    static void CreatePattern(HGDC* dc, const void* bits, const _QWBitmapInfo* info, HostBrush** brush) {
        HostBrush*& out = *Required(brush);
        out = g_graphics->brushes_.Lend(
            std::make_shared<Brush>(Required(bits), *Required(info), Context(dc)->state.palette));
    }

    static void DropBrush(HostBrush** brush) { g_graphics->brushes_.TakeBack(*Required(brush)); }

    static void UseBrush(HGDC* dc, HostBrush* brush) {
        Context(dc)->state.brush = brush ? g_graphics->brushes_.Find(brush) : nullptr;
    }

    static void SetBrushOrigin(HGDC* dc, int32_t x, int32_t y) { Context(dc)->state.brushOrigin = {x, y}; }

    static bool CreateRegion(uint32_t count, const _QWRect* rects, HostRegion** region) {
        HostRegion*& out = *Required(region);
        auto made = std::make_shared<Region>(count > 0 ? Area::Of(*Required(rects)) : Area{});
        for (uint32_t i = 1; i < count; ++i) {
            if (!made->Combine(*made, RGN_OR, Region(Area::Of(rects[i]))))
                return false;
        }
        out = g_graphics->regions_.Lend(std::move(made));
        return true;
    }

    static void DeleteRegion(HostRegion** region) { g_graphics->regions_.TakeBack(*Required(region)); }

    static bool CombineRegions(HostRegion* result, HostRegion* first, RegionCombineMode mode, HostRegion* second) {
        if (mode != RegionCombineMode::Union && mode != RegionCombineMode::Intersection)
            return false;
        auto& regions = g_graphics->regions_;
        return regions.Find(result)->Combine(*regions.Find(first), mode == RegionCombineMode::Union ? RGN_OR : RGN_AND,
                                             *regions.Find(second));
    }

    static void GetRegionBox(HostRegion* region, _QWRect* box) {
        *Required(box) = g_graphics->regions_.Find(region)->Box();
    }

    // As in GDI, the context keeps a copy.
    static void SelectClip(HGDC* dc, HostRegion* region) {
        std::optional<Region> clip;
        if (region) {
            const std::shared_ptr<Region> original = g_graphics->regions_.Find(region);
            clip.emplace().Combine(*original, RGN_COPY, *original);
        }
        Context(dc)->state.clip = std::move(clip);
    }

    static void SetPalette(HGDC* dc, uint32_t first, uint32_t count, const _QWPaletteEntry* entries, uint32_t) {
        const std::shared_ptr<DeviceContext> context = Context(dc);
        auto& palette = context->state.unrealizedPalette.entries;
        if (first < palette.size())
            std::copy_n(Required(entries), std::min<size_t>(count, palette.size() - first), &palette[first]);
    }

    static void Realize(HGDC* dc) {
        const std::shared_ptr<DeviceContext> context = Context(dc);
        context->state.palette = context->state.unrealizedPalette;
    }

    static void SetForeground(HGDC* dc, _QWColor color) { Context(dc)->state.textColor = color; }
    static void SetBackground(HGDC* dc, _QWColor color) { Context(dc)->state.backgroundColor = color; }
    static void SetMixMode(HGDC* dc, uint32_t mode) { Context(dc)->state.rop2 = kRop2[mode % std::size(kRop2)]; }

    static bool FillRectangle(HGDC* dc, const _QWRect* rect) { return Context(dc)->Fill(Area::Of(*Required(rect))); }

    static bool FillRegion(HGDC* dc, HostRegion* region) {
        return Context(dc)->Fill(*g_graphics->regions_.Find(region));
    }

    // The part of `to` that has no source pixels; null when there is none.
    static HostRegion* UnavailablePart(const Area& to, const Area& source, const Area& lost) {
        const Area covered = to & source;
        if ((to & lost).IsEmpty() && covered.Width() == to.Width() && covered.Height() == to.Height())
            return nullptr;
        auto part = std::make_shared<Region>(covered);
        part->Combine(*part, RGN_DIFF, Region(lost));
        part->Combine(Region(to), RGN_DIFF, *part);
        return g_graphics->regions_.Lend(std::move(part));
    }

    static bool Blit(HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, HGDC* source, int32_t sourceX,
                     int32_t sourceY, uint8_t rop3, HostRegion** unavailable) {
        if (unavailable)
            *unavailable = nullptr;
        const std::shared_ptr<DeviceContext> to = Context(dc);
        const Area area = Area::At(x, y, width, height);
        if (!UsesSource(rop3))
            return to->PatternBlit(area, rop3);

        const std::shared_ptr<DeviceContext> from = Context(source);
        if (!to->Blit(area, *from, {sourceX, sourceY}, rop3))
            return false;
        if (unavailable) {
            const int64_t dx = area.left - sourceX;
            const int64_t dy = area.top - sourceY;
            *unavailable = UnavailablePart(area & to->Extent(), from->Extent().Moved(dx, dy),
                                           Area::Of(g_graphics->unavailableSource).Moved(dx, dy));
        }
        return true;
    }

    static bool BlitDib(HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                        const void* bits, const _QWBitmapInfo* info, uint8_t rop3) {
        return Context(dc)->BlitDib(Area::At(x, y, width, height), Required(bits), *Required(info), {sourceX, sourceY},
                                    rop3);
    }

    static void Move(HGDC* dc, int32_t x, int32_t y) { Context(dc)->state.position = {x, y}; }
    static bool Line(HGDC* dc, int32_t x, int32_t y) { return Context(dc)->DrawLineTo({x, y}); }
    // Each line is drawn as it comes, so the end of a path only sends the pen home.
    static void EndLines(HGDC* dc) { Move(dc, 0, 0); }

    static bool Gradient(HGDC* dc, const _QWGradientVertex* vertices, uint32_t vertexCount, const void* mesh,
                         uint32_t meshCount, uint8_t mode) {
        return Context(dc)->FillGradient({Required(vertices), vertexCount}, Required(mesh), meshCount, mode);
    }
};

Graphics::Graphics(uint32_t width, uint32_t height, _Colorspace shadowFormat) {
    if (g_graphics)
        throw std::logic_error("there is a sample host already");
    ReplaceShadow(width, height, shadowFormat);
    g_graphics = this;
}

Graphics::~Graphics() {
    g_graphics = nullptr;
}

TevGraphTable Graphics::Table() {
    return {
        .GraphEndPath = Entry<Entries::EndLines>,
        .GraphRealizePalette = Entry<Entries::Realize>,
        .GraphCreateCompatibleDC = Entry<Entries::CreateContext>,
        .GraphDeleteDC = Entry<Entries::DeleteContext>,
        .GraphSelectBitmap = Entry<Entries::SelectSection>,
        .GraphSelectClipRgn = Entry<Entries::SelectClip>,
        .GraphSelectBrush = Entry<Entries::UseBrush>,
        .GraphSetBrushOrg = Entry<Entries::SetBrushOrigin>,
        .GraphSetPaletteEntries = Entry<Entries::SetPalette>,
        .GraphSetTextColor = Entry<Entries::SetForeground>,
        .GraphSetBkColor = Entry<Entries::SetBackground>,
        .GraphSetRop2 = Entry<Entries::SetMixMode>,
        .GraphBitBlt = Entry<Entries::Blit>,
        .GraphFillRgn = Entry<Entries::FillRegion>,
        .GraphFillRect = Entry<Entries::FillRectangle>,
        .GraphMoveTo = Entry<Entries::Move>,
        .GraphLineTo = Entry<Entries::Line>,
        .GraphBlitDIB = Entry<Entries::BlitDib>,
        .GraphGradientFill = Entry<Entries::Gradient>,
        .GraphCreatePatternBrush = Entry<Entries::CreatePattern>,
        .GraphCreateSolidBrush = Entry<Entries::CreateSolid>,
        .GraphDeleteBrush = Entry<Entries::DropBrush>,
        .GraphCreateDIBSection = Entry<Entries::CreateSection>,
        .GraphDeleteBitmap = Entry<Entries::DeleteSection>,
        .GraphCreateRgnFromRects = Entry<Entries::CreateRegion>,
        .GraphDeleteRgn = Entry<Entries::DeleteRegion>,
        .GraphCombineRgn = Entry<Entries::CombineRegions>,
        .GraphGetRgnBox = Entry<Entries::GetRegionBox>,
    };
}

void Graphics::ReplaceShadow(uint32_t width, uint32_t height, _Colorspace format) {
    const DeviceContext fresh(Area::At(0, 0, width, height), format);
    shadow_->ShareTarget(fresh);
    screen_->ShareTarget(fresh);
}

LentObjects Graphics::Lent() const {
    return {regions_.Count(), brushes_.Count(), bitmaps_.Count(), contexts_.Count(),
            regions_.StaleUses() + brushes_.StaleUses() + bitmaps_.StaleUses() + contexts_.StaleUses()};
}

std::ostream& operator<<(std::ostream& out, const LentObjects& lent) {
    return out << lent.regions << " regions, " << lent.brushes << " brushes, " << lent.bitmaps << " bitmaps, "
               << lent.contexts << " contexts, " << lent.staleUses << " uses of a stale handle";
}

}  // namespace sample
