#include "present/targets/SwapChainSize.h"

#include "core/RectReports.h"

namespace tev::gfx {

bool SwapChainFitsLogged(const char* function, HWND window, PixelSize asked, PixelSize largest) {
    RECT client = {};
    if ((asked.width == 0 || asked.height == 0) && window)
        GetClientRect(window, &client);
    const PixelSize size = {asked.width != 0 ? asked.width : static_cast<uint32_t>(client.right),
                            asked.height != 0 ? asked.height : static_cast<uint32_t>(client.bottom)};
    return FitsLogged(function, size, largest);
}

}  // namespace tev::gfx
