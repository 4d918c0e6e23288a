#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vistrel/Vistrel.h"

namespace sample {

// The libraries that Vistrel looks for beside itself.
constexpr char kVisualizationPlugIn[] = "Pantoscope.dll";
constexpr char kDecoderLibrary[] = "kelvor.dll";

// Vistrel.dll, loaded for as long as this lives, and its exports.
class VistrelLibrary {
public:
    // Companions are file names in build/standins. With any, the DLL runs from a temporary folder that holds them too.
    // Throws when it cannot be loaded.
    explicit VistrelLibrary(const std::vector<std::string>& companions = {});
    VistrelLibrary(const VistrelLibrary&) = delete;
    VistrelLibrary& operator=(const VistrelLibrary&) = delete;

    // The folder that holds bin/Vistrel.dll, found from the running program.
    static std::filesystem::path BuildFolder();

    HMODULE Module() const { return module_.get(); }

private:
    class Stage {
    public:
        explicit Stage(const std::vector<std::string>& companions);
        ~Stage();

        std::filesystem::path folder;

    private:
        bool temporary_;
    };

    struct Unload {
        void operator()(HMODULE module) const { FreeLibrary(module); }
    };

    void* Find(const char* name) const;

    Stage stage_;
    std::unique_ptr<HINSTANCE__, Unload> module_;

public:
#define VISTREL_IMPORT(name) decltype(&::name) const name = reinterpret_cast<decltype(&::name)>(Find(#name))
    VISTREL_IMPORT(GfxLoadTable);
    VISTREL_IMPORT(GfxUnloadTable);
    VISTREL_IMPORT(CreateGfxContext);
    VISTREL_IMPORT(GfxInitRenderer);
    VISTREL_IMPORT(GfxSetGraphParam);
    VISTREL_IMPORT(GfxSetSeamlessMode);
    VISTREL_IMPORT(GfxRegisterSeamless);
    VISTREL_IMPORT(ColorConvertYuvToRgb);
#undef VISTREL_IMPORT
};

// Gives back a context, a renderer, a surface, a decoder or a bitmap.
struct Releaser {
    void operator()(auto* object) const { object->Release(); }
    void operator()(tev::gfx::VistrelContext* context) const { context->Destroy(tev::gfx::kDestroyAndFree); }
};

template <class T>
using Owned = std::unique_ptr<T, Releaser>;

}  // namespace sample
