/*
 * Reads the arguments in pairs of name and value; without arguments the defaults of Options stand,
 * and a repeated name takes its last value.
 */
#include "sample/demo/Options.h"

#include <map>
#include <stdexcept>

namespace demo {

Options ParseOptions(std::span<wchar_t*> arguments) {
    const std::map<std::wstring_view, RendererType> renderers = {
        {L"gdi", RendererType::Gdi}, {L"d3d9", RendererType::D3D9}, {L"d3d11", RendererType::D3D11}};
    Options options;
    for (size_t i = 0; i < arguments.size(); i += 2) {
        const std::wstring_view name = arguments[i];
        // A name at the end without a value gets an empty one, which both branches below turn
        // down, so it ends in the usage text.
        const std::wstring_view value = i + 1 < arguments.size() ? arguments[i + 1] : L"";
        if (name == L"--renderer" && renderers.contains(value))
            options.renderer = renderers.at(value);
        else if (name == L"--out" && !value.empty())
            options.out = value;
        else
            throw std::invalid_argument("usage: demo [--renderer gdi|d3d9|d3d11] [--out DIR]");
    }
    return options;
}

}  // namespace demo
