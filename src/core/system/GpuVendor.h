#pragma once

#include <cstdint>

namespace CopyEngine {

enum class GpuVendor : uint32_t { Unknown = 0, Warp = 1, Nvidia = 2, Amd = 3, Intel = 4 };

constexpr GpuVendor GetGpuVendor(uint32_t pciVendorId) {
    switch (pciVendorId) {
        case 0x1414:
            return GpuVendor::Warp;
        case 0x10DE:
            return GpuVendor::Nvidia;
        case 0x1002:
            return GpuVendor::Amd;
        case 0x8086:
            return GpuVendor::Intel;
        default:
            return GpuVendor::Unknown;
    }
}

constexpr const char* GpuVendorToString(GpuVendor vendor) {
    constexpr const char* kNames[] = {"UNKNOWN", "Warp", "Nvidia", "Amd", "Intel"};
    return kNames[vendor <= GpuVendor::Intel ? static_cast<uint32_t>(vendor) : 0];
}

}  // namespace CopyEngine
