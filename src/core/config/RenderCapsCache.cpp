#include "core/config/RenderCapsCache.h"

#include <new>
#include <string_view>

#include "core/config/RegistryKey.h"
#include "core/log/Trace.h"
#include "core/system/Adapters.h"

namespace tev::gfx {
namespace {

constexpr wchar_t kSupported[] = L"Supported";
constexpr wchar_t kNumberOfFrames[] = L"NumberOfFrames";
constexpr wchar_t kRenderTime[] = L"RenderTimeInMs";
constexpr wchar_t kFrameRate[] = L"FramePerSecond";
constexpr wchar_t kRunState[] = L"RenderCapsRunState";

std::optional<std::wstring> ReadGpuDescription() {
    const ComPtr<IDXGIAdapter1> adapter = GetDefaultAdapterOwnFactory();
    DXGI_ADAPTER_DESC1 desc = {};
    if (adapter && SUCCEEDED(adapter->GetDesc1(&desc)))
        return desc.Description;
    TRACE_ERROR("no default adapter");
    return std::nullopt;
}

template <class Field>
bool ReadField(const RegistryKey& key, const wchar_t* name, Field& field) {
    const std::optional<uint32_t> value = key.ReadDword(name);
    if (value)
        field = std::is_same_v<Field, bool> ? *value == 1 : *value;
    return value.has_value();
}

}  // namespace

const std::optional<std::wstring>& GetGpuDescription() {
    static const std::optional<std::wstring> description = ReadGpuDescription();
    return description;
}

std::unique_ptr<IRenderCapsCache> CreateRenderCapsCache() {
    return std::unique_ptr<IRenderCapsCache>(new (std::nothrow) RenderCapsCache);
}

std::wstring RenderCapsCache::GetRegistryPath() {
    const std::wstring base = std::wstring(kModuleKeyPath) + L"\\RenderCaps";
    const std::optional<std::wstring>& gpu = GetGpuDescription();
    return gpu ? base + L'\\' + *gpu : base;
}

const char* RenderCapsCache::EngineTypeName(EngineType engine) const {
    constexpr const char* kNames[] = {"WARP", "GPU", "D3D_ENGINE", "COPY_ENGINE", "COMPUTE_ENGINE", "ALL_ENGINES"};
    return engine <= EngineType::AllEngines ? kNames[static_cast<uint32_t>(engine)] : "UnknownEngineType";
}

std::wstring RenderCapsCache::GetKeyPath(EngineType engine) const {
    const std::string_view name = EngineTypeName(engine);
    return GetRegistryPath() + L'\\' + std::wstring(name.begin(), name.end());
}

bool RenderCapsCache::ReadRenderSupport(RenderSupportRecord& record) const {
    const RegistryKey key = RegistryKey::Open(HKEY_CURRENT_USER, GetKeyPath(record.engine).c_str(), KEY_READ);
    if (key.Status() == ERROR_FILE_NOT_FOUND)
        TRACE_INFO("no render capabilities", EngineTypeName(record.engine));
    else if (!key)
        TRACE_ERROR("render capabilities cannot be opened", key.Status());
    return ReadField(key, kSupported, record.supported) && ReadField(key, kNumberOfFrames, record.numberOfFrames) &&
           ReadField(key, kRenderTime, record.renderTimeInMs) && ReadField(key, kFrameRate, record.framesPerSecond);
}

bool RenderCapsCache::SaveRenderSupport(const RenderSupportRecord& record) {
    const RegistryKey key = RegistryKey::Create(HKEY_CURRENT_USER, GetKeyPath(record.engine).c_str(), KEY_SET_VALUE);
    const bool saved = key.WriteDword(kSupported, record.supported) &&
                       key.WriteDword(kNumberOfFrames, record.numberOfFrames) &&
                       key.WriteDword(kRenderTime, static_cast<uint32_t>(record.renderTimeInMs)) &&
                       key.WriteDword(kFrameRate, record.framesPerSecond);
    if (!saved)
        TRACE_ERROR("render capabilities cannot be saved", key.Status());
    return saved;
}

bool RenderCapsCache::SetRunState(uint8_t state) {
    return RegistryKey::Create(HKEY_CURRENT_USER, GetRegistryPath().c_str(), KEY_SET_VALUE)
        .WriteDword(kRunState, state);
}

RunState RenderCapsCache::GetRunState() const {
    const auto state = RegistryKey::Open(HKEY_CURRENT_USER, GetRegistryPath().c_str(), KEY_READ).ReadDword(kRunState);
    if (!state)
        return RunState::None;
    return *state == 1 ? RunState::One : RunState::Other;
}

}  // namespace tev::gfx
