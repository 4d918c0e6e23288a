/*
 * Replaces DWriteCreateFactory for as long as the returned hook lives. Each factory that is
 * created successfully gets its CreateTextFormat intercepted, and there the family name is
 * exchanged when needed.
 */
#include "standins/platform/dwrite/Fonts.h"

#include <dwrite.h>

#include <string_view>

#include "standins/platform/calls/Intercept.h"

namespace standins {
namespace {

// The hook stores the real function here; CreateFactory needs it to reach DirectWrite.
HRESULT (*realCreateFactory)(DWRITE_FACTORY_TYPE, REFIID, IUnknown**);

bool IsInstalled(IDWriteFactory* factory, const wchar_t* family) {
    ComPtr<IDWriteFontCollection> fonts;
    UINT32 index = 0;
    BOOL found = FALSE;
    // FindFamilyName also succeeds for a family that is missing, so found must be checked as well.
    // A failed lookup counts as not installed.
    return SUCCEEDED(factory->GetSystemFontCollection(&fonts, FALSE)) &&
           SUCCEEDED(fonts->FindFamilyName(family, &index, &found)) && found;
}

HRESULT CreateTextFormat(IDWriteFactory* factory, const wchar_t* family, IDWriteFontCollection* fonts,
                         DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH stretch, float size,
                         const wchar_t* locale, IDWriteTextFormat** format) {
    // A collection of the program's own is left alone. The cheap tests come first, so the system's
    // fonts are searched only when Arial is asked for.
    if (!fonts && std::wstring_view(family) == L"Arial" && !IsInstalled(factory, family))
        family = L"Liberation Sans";
    return factory->CreateTextFormat(family, fonts, weight, style, stretch, size, locale, format);
}

// Not served as a call of the program: the shared factory outlives it, and would count as leaked.
HRESULT CreateFactory(DWRITE_FACTORY_TYPE type, REFIID id, IUnknown** factory) {
    const HRESULT result = realCreateFactory(type, id, factory);
    const OwnWork work;
    // The program may have asked for another interface of the factory, hence the query. Its
    // outcome does not change the result returned.
    if (ComPtr<IDWriteFactory> made; SUCCEEDED(result) && SUCCEEDED((*factory)->QueryInterface(IID_PPV_ARGS(&made))))
        INTERCEPT(made.Get(), IDWriteFactory, CreateTextFormat, CreateTextFormat);
    return result;
}

}  // namespace

std::unique_ptr<ExportHook> HookFonts() {
    return std::make_unique<ExportHook>(L"dwrite.dll", "DWriteCreateFactory", &CreateFactory, &realCreateFactory);
}

}  // namespace standins
