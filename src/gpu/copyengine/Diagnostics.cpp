#include "gpu/copyengine/Diagnostics.h"

namespace CopyEngine {

std::wstring Utf8ToWide(const std::string& text) {
    // No character takes more units in UTF-16 than in UTF-8.
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size));
    return wide;
}

void SetDebugName(ID3D12Object& object, const std::string& name) {
    if (!name.empty())
        object.SetName(Utf8ToWide(name).c_str());
}

}  // namespace CopyEngine
