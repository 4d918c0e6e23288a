// The module's keys in the registry.
#pragma once

#include "core/config/Settings.h"

namespace tev::gfx {

// Whether swap chains are to be protected from screen capture. Asks the registry and the host anew each time.
bool IsVelamenEnabledInRegistry();
bool IsVelamenScreenCaptureEnabled();

// What a renderer publishes about itself under a volatile key named by the process id.
struct ProcessRecord {
    RendererType renderer;
    int32_t hardwareContexts;
    int32_t softwareContexts;
    _Codec codec;
};

void SaveProcessRecord(const ProcessRecord& record);
void DeleteProcessRecord();

}  // namespace tev::gfx
