#pragma once

#include <memory>
#include <optional>
#include <span>

#include "sample/graphics/Bitmap.h"
#include "sample/graphics/Brush.h"
#include "sample/graphics/Region.h"
#include "vistrel/HostTables.h"

namespace sample {

// The object behind an HGDC. The drawing state lives here and is put into `hdc` only for the length of one operation,
// because two contexts may share an HDC, and because Vistrel may swap in one of its own between two calls.
class DeviceContext : public HGDC {
public:
    struct State {
        std::optional<Region> clip;
        std::shared_ptr<const Brush> brush;  // white when there is none
        POINT brushOrigin = {};
        Palette palette;
        Palette unrealizedPalette;
        _QWColor textColor = {0, 0, 0, _QWColorKind::Rgb};
        _QWColor backgroundColor = {255, 255, 255, _QWColorKind::Rgb};
        int rop2 = R2_COPYPEN;
        POINT position = {};
    };

    DeviceContext();
    // With a black bitmap of its own.
    explicit DeviceContext(const Area& size, _Colorspace format = ColorspaceRgb32);

    // From now on this context draws on the pixels of `other`.
    void ShareTarget(const DeviceContext& other);
    bool SelectBitmap(std::shared_ptr<Bitmap> selected);

    // Each of these clips to the pixels that exist; drawing nothing is a success.
    bool Fill(const Area& area);
    bool Fill(const Region& region);
    bool PatternBlit(const Area& area, uint8_t rop3);
    bool Blit(const Area& area, const DeviceContext& source, POINT from, uint8_t rop3);
    bool BlitDib(const Area& area, const void* bits, const _QWBitmapInfo& info, POINT from, uint8_t rop3);
    bool DrawLineTo(POINT end);
    // The mode and the mesh are those of GDI's GradientFill.
    bool FillGradient(std::span<const _QWGradientVertex> vertices, const void* mesh, uint32_t meshCount, uint8_t mode);

    Area Extent() const;

    State state;

private:
    struct Target {
        std::shared_ptr<Bitmap> bitmap;  // outlives the HDC that it is selected into
        GdiObject<HDC> hdc;
        HGDIOBJ stockBitmap;
    };

    bool MixesInPattern(uint8_t rop3) const;
    bool BlitStaged(const Area& to, const DeviceContext& operand, uint8_t rop3);

    std::shared_ptr<Target> target_;
};

constexpr bool UsesSource(uint8_t rop3) {
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

}  // namespace sample
