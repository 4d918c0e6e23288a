/*
 * Loads kelvor.dll at run time and passes calls on to it. KelvorDllInit puts one CKelvorDll into
 * binding for the whole process. Each wrapper takes its own shared reference from Library for the
 * length of a call, so the DLL stays loaded until that call returns, even if KelvorDllUninit runs
 * meanwhile. Without a complete library the wrappers return E_FAIL or false, or do nothing.
 */
#include "video/Kelvor.h"

#include <atomic>

#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "core/util/Handles.h"

namespace tev::gfx {
namespace {

class CKelvorDll {
public:
    CKelvorDll() : module_(LoadLibraryByName(L"kelvor.dll")) {
        if (!module_) {
            ReportLastError(kName, &error_, "LoadLibrary");
            return;
        }
        // The chain stops at the first entry that is missing, which leaves the later pointers null
        // and complete_ false.
        complete_ = Resolve(getInterface, "GetInterface") && Resolve(open, "KvOpen") && Resolve(close, "KvClose") &&
                    Resolve(reconfig, "KvReconfig") && Resolve(decode, "KvDecode") &&
                    Resolve(startQwsrContext, "StartQwsrContext") && Resolve(stopQwsrContext, "StopQwsrContext");
    }

    bool IsComplete() const { return complete_; }
    // Without an error this is S_OK; error 126, a module not found, becomes 0x8007007E.
    HRESULT LoadResult() const { return HRESULT_FROM_WIN32(error_); }

    KvGetInterfaceProc getInterface = nullptr;
    KvOpenProc open = nullptr;
    KvCloseProc close = nullptr;
    FARPROC reconfig = nullptr;
    KvDecodeProc decode = nullptr;
    KvQwsrContextProc startQwsrContext = nullptr;
    KvQwsrContextProc stopQwsrContext = nullptr;

private:
    static constexpr char kName[] = "CKelvorDll::CKelvorDll";

    template <class Proc>
    bool Resolve(Proc& entry, const char* name) {
        // Made before the lookup, so that no formatting comes between it and the reading of the
        // last error. The longest name, StartQwsrContext, takes 34 of the 64 characters with the
        // closing zero.
        char call[64];
        FormatInto(call, "GetProcAddress (%s)", name);
        entry = FindProc<Proc>(module_.get(), name);
        if (!entry)
            ReportLastError(kName, &error_, call);
        return entry != nullptr;
    }

    UniqueModule module_;
    uint32_t error_ = ERROR_SUCCESS;
    bool complete_ = false;
};

// Atomic because a decoder drops a binding that failed, while other threads may be looking at it.
std::atomic<std::shared_ptr<const CKelvorDll>> binding;

// An incomplete library may be unloaded at any time, so nothing of it is ever called.
std::shared_ptr<const CKelvorDll> Library() {
    std::shared_ptr<const CKelvorDll> library = binding.load();
    return library && library->IsComplete() ? library : nullptr;
}

}  // namespace

HRESULT KelvorDllInit() noexcept {
    return Guarded("KelvorDllInit", E_OUTOFMEMORY, [] {
        std::shared_ptr<const CKelvorDll> current = binding.load();
        if (!current) {
            const auto loaded = std::make_shared<const CKelvorDll>();
            // If another thread has bound its library first, the exchange fails and writes that
            // one into current. The one loaded here is dropped on return, and both threads report
            // the same result.
            if (binding.compare_exchange_strong(current, loaded))
                current = loaded;
        }
        return current->LoadResult();
    });
}

void KelvorDllUninit() noexcept {
    // Drops the binding for all users, not for one caller; new calls find no library until the
    // next KelvorDllInit.
    binding.store(nullptr);
}

HRESULT KelvorGetInterface(void** object, const GUID* id, void* params) {
    const auto library = Library();
    return library ? library->getInterface(object, id, params) : E_FAIL;
}

bool KelvorOpen(KvOpenParams* params, void** context) {
    const auto library = Library();
    return library && library->open(params, context);
}

void KelvorClose(void* context) {
    if (const auto library = Library())
        library->close(context);
}

bool KelvorDecode(void* context, KvDecodeParams* params) {
    const auto library = Library();
    return library && library->decode(context, params);
}

void KelvorStartQwsrContext(ID3D11Device* device, ID3D11DeviceContext* context) {
    if (const auto library = Library())
        library->startQwsrContext(device, context);
}

void KelvorStopQwsrContext(ID3D11Device* device, ID3D11DeviceContext* context) {
    if (const auto library = Library())
        library->stopQwsrContext(device, context);
}

UniqueVideoProcessor CreateVideoProcessor(IDirect3DDevice9* device, uint32_t outputWidth, uint32_t outputHeight) {
    DXVAHDVideoProcessor::Params params = {device, outputWidth, outputHeight};
    void* processor = nullptr;
    // Without the library this is E_FAIL, so the caller has to be ready for null; otherwise it
    // becomes the processor's owner.
    if (FAILED(KelvorGetInterface(&processor, &DXVAHDVideoProcessor::kId, &params)))
        return nullptr;
    return UniqueVideoProcessor(static_cast<DXVAHDVideoProcessor*>(processor));
}

}  // namespace tev::gfx
