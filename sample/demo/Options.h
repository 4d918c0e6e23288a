#pragma once

#include <filesystem>
#include <span>

#include "vistrel/Statistics.h"

namespace demo {

using tev::gfx::RendererType;

struct Options {
    RendererType renderer = RendererType::D3D11;
    std::filesystem::path out = ".";
};

// Throws the usage text when it does not understand the arguments.
Options ParseOptions(std::span<wchar_t*> arguments);

}  // namespace demo
