#pragma once

#include "sample/graphics/DibFormat.h"
#include "sample/graphics/GdiObject.h"
#include "vistrel/HostTables.h"

namespace sample {

// A DIB section, black at first, whose rows run from top to bottom.
class Bitmap : public HostBitmap {
public:
    Bitmap(const _QWBitmapInfo& info, const Palette& palette)
        : HostBitmap{.width = info.width, .height = info.height, .colorspace = info.colorspace},
          section_(Own(CreateDIBSection(nullptr, DibFormat(info, palette).Info(), DIB_RGB_COLORS, &bits, nullptr, 0))) {
        handle = section_.get();
    }

    ~Bitmap() {
        if (onRelease)
            onRelease(reference);
    }

private:
    GdiObject<HBITMAP> section_;
};

}  // namespace sample
