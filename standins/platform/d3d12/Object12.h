/*
 * Answers the calls that Direct3D 12 objects have in common. The reference to the device keeps it
 * alive for as long as one of its objects lives. A name is checked for null and then dropped.
 */
#pragma once

#include <d3d12.h>

#include "standins/platform/calls/ComObject.h"

namespace standins {

// What all Direct3D 12 stand-ins have in common.
class Object12 : public ComObject {
public:
    HRESULT SetName(const WCHAR* name) { return name ? S_OK : E_INVALIDARG; }
    HRESULT GetDevice(REFIID id, void** device) { return device_->QueryInterface(id, device); }

protected:
    Object12(const MethodTable& table, ComObject* device) : ComObject(table), device_(device) {}

    ComObject* Device() const { return device_.Get(); }

private:
    ComPtr<ComObject> device_;
};

#define SERVE_DEVICE_CHILD_12 SERVE(Object12, ID3D12Object, SetName), SERVE(Object12, ID3D12DeviceChild, GetDevice)
#define IDS_OF_DEVICE_CHILD_12 __uuidof(ID3D12Object), __uuidof(ID3D12DeviceChild)

}  // namespace standins
