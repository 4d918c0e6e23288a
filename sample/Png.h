/*
 * Declares the image writer, whose bool result callers must not ignore.
 */
#pragma once

#include <filesystem>

#include "sample/Image.h"

namespace sample {

[[nodiscard]] bool WritePng(const Image& image, const std::filesystem::path& file);

}  // namespace sample
