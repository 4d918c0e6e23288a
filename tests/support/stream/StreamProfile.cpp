/*
 * Builds each profile by adding to a smaller one: Direct3D 9 and the whole Direct3D 11 profile
 * start from the basic Direct3D 11 list, and GDI starts from Direct3D 9. A change to the basic
 * list therefore reaches them all.
 */
#include "tests/support/stream/StreamProfile.h"

namespace test {

using enum StreamProfile::Kind;

StreamProfile StreamProfile::D3D11() {
    return {
        .kinds = {Palette, Clip, Fill, Fill, Scroll, Scroll, BlitBitmap, BlitBitmap, BlitSurface, Picture},
        .formats = {Colorspace8bppPalette, Colorspace16bpp555, Colorspace16bpp565, ColorspaceRgb24, ColorspaceRgb32}};
}

StreamProfile StreamProfile::D3D11Whole(bool bypass) {
    StreamProfile profile = D3D11();
    profile.kinds.insert(profile.kinds.end(), {SavingBlit, SavingBlit, Video});
    if (!bypass)
        profile.kinds.push_back(Blend);
    return profile;
}

StreamProfile StreamProfile::D3D9() {
    StreamProfile profile = D3D11();
    profile.kinds.insert(profile.kinds.end(), {SolidBrush, PatternBrush, TextStyle, Text, Lines, Strokes, Gradient});
    profile.scrollRops = true;
    return profile;
}

StreamProfile StreamProfile::Gdi() {
    StreamProfile profile = D3D9();
    // SolidBrush and Text are in the list from D3D9 already, so naming them again doubles their
    // share.
    profile.kinds.insert(profile.kinds.end(), {SolidBrush, BlitBrush, BlitBrush, Text});
    profile.formats.push_back(ColorspaceMonochrome);
    profile.blitRops = profile.complexClips = profile.indexedColors = profile.clipsCopies = true;
    return profile;
}

}  // namespace test
