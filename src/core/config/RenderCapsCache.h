#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tev::gfx {

enum class EngineType : uint32_t { Warp, Gpu, D3DEngine, CopyEngine, ComputeEngine, AllEngines };

struct RenderSupportRecord {
    EngineType engine = EngineType::Warp;
    bool supported = false;
    uint32_t numberOfFrames = 0;
    uint64_t renderTimeInMs = 0;
    uint32_t framesPerSecond = 0;
};

enum class RunState : uint32_t { None = 0, One = 1, Other = 2 };

// The outcome of rendering tests, kept per GPU and engine in the user's registry.
class IRenderCapsCache {
public:
    virtual std::wstring GetKeyPath(EngineType engine) const = 0;
    virtual bool SaveRenderSupport(const RenderSupportRecord& record) = 0;
    // Fills the record of `record.engine`. False unless it is complete; throws for a value of another type.
    virtual bool ReadRenderSupport(RenderSupportRecord& record) const = 0;
    virtual bool SetRunState(uint8_t state) = 0;
    virtual RunState GetRunState() const = 0;
    virtual const char* EngineTypeName(EngineType engine) const = 0;
    virtual ~IRenderCapsCache() = default;
};

class RenderCapsCache final : public IRenderCapsCache {
public:
    std::wstring GetKeyPath(EngineType engine) const override;
    bool SaveRenderSupport(const RenderSupportRecord& record) override;
    bool ReadRenderSupport(RenderSupportRecord& record) const override;
    bool SetRunState(uint8_t state) override;
    RunState GetRunState() const override;
    const char* EngineTypeName(EngineType engine) const override;

    // The key of the default GPU.
    static std::wstring GetRegistryPath();
};

// Null when it cannot be allocated.
std::unique_ptr<IRenderCapsCache> CreateRenderCapsCache();

// The default adapter's description, read once.
const std::optional<std::wstring>& GetGpuDescription();

}  // namespace tev::gfx
