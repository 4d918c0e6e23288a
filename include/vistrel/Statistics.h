// The figures of the instrumentation panel.
#pragma once

#include "vistrel/Types.h"

namespace tev::gfx {

enum class RendererType : uint32_t {
    Gdi = 1,
    D3D9 = 2,
    GdiHybrid = 3,   // draws by GDI, presents through Direct3D
    D3D9Hybrid = 4,  // draws by Direct3D 9, presents through Direct3D 11
    D3D11 = 5,
    D3D11Hybrid = 7,  // draws by Direct3D 11, presents through Direct3D 12
};

// As the log and the instrumentation panel give it.
constexpr const char* GetRendererTypeName(RendererType type) {
    switch (type) {
        case RendererType::Gdi:
            return "gdi";
        case RendererType::D3D9:
            return "d3d9";
        case RendererType::GdiHybrid:
            return "gdiHybrid";
        case RendererType::D3D9Hybrid:
            return "d3d9Hybrid";
        case RendererType::D3D11:
            return "d3d11";
        case RendererType::D3D11Hybrid:
            return "d3d11Hybrid";
    }
    return "Unknown";
}

}  // namespace tev::gfx

// Vistrel's block. The host may fill the four times and the frame rate.
struct GfxStatistics {
    struct TimeCounter {
        uint64_t milliseconds;
        uint64_t startNanoseconds;  // 0 while nothing is being timed
    };

    tev::gfx::RendererType rendererType = tev::gfx::RendererType::D3D9Hybrid;
    float tt;
    uint8_t reserved0[20];
    float dt;
    float rt;
    float ft;
    uint32_t reserved1;
    uint32_t frameRate;
    uint8_t reserved2[80];
    TimeCounter drawingTime;
    uint8_t reserved3[32];
};
VISTREL_SIZE(GfxStatistics, 176);
VISTREL_OFFSET(GfxStatistics, tt, 4);
VISTREL_OFFSET(GfxStatistics, dt, 28);
VISTREL_OFFSET(GfxStatistics, rt, 32);
VISTREL_OFFSET(GfxStatistics, ft, 36);
VISTREL_OFFSET(GfxStatistics, frameRate, 44);
VISTREL_OFFSET(GfxStatistics, drawingTime, 128);

// The host's record. Vistrel writes the two CPU figures.
struct SessionStatistics {
    uint32_t frames;
    int16_t processCpuPercent;
    int16_t machineCpuPercent;
    uint32_t bytesReceived;
    uint32_t bytesPerSecond;
    uint8_t reserved[156];
    char decoderLabel[32];
    uint16_t hardwareDecoders;
    uint16_t softwareDecoders;
    uint32_t transport;
    uint8_t lossy;
};
VISTREL_SIZE(SessionStatistics, 216);
VISTREL_OFFSET(SessionStatistics, processCpuPercent, 4);
VISTREL_OFFSET(SessionStatistics, machineCpuPercent, 6);
VISTREL_OFFSET(SessionStatistics, bytesReceived, 8);
VISTREL_OFFSET(SessionStatistics, bytesPerSecond, 12);
VISTREL_OFFSET(SessionStatistics, decoderLabel, 172);
VISTREL_OFFSET(SessionStatistics, hardwareDecoders, 204);
VISTREL_OFFSET(SessionStatistics, transport, 208);
VISTREL_OFFSET(SessionStatistics, lossy, 212);

// Implemented by the host, and handed over with GfxContext::SetStatisticsSource.
struct StatisticsSource {
    virtual void* Destroy(unsigned flags) = 0;
    virtual SessionStatistics* GetSessionStatistics() = 0;

protected:
    ~StatisticsSource() = default;
};
