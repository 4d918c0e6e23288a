/*
 * Keeps render-target views as weak references, so a view does not keep its resource alive.
 * CreateRenderTargetView looks up the slot for a handle with Find and fills it. The vector gets
 * its size in the constructor and must not grow later, as that would move the slots and leave
 * handles stale.
 */
#pragma once

#include <memory>
#include <vector>

#include "standins/platform/d3d12/Object12.h"
#include "standins/platform/d3d12/ResourceUsage.h"

namespace standins {

// A heap of render-target views. A handle is the address of its descriptor.
class DescriptorHeap12 : public Object12, public Listed<DescriptorHeap12> {
public:
    using Descriptor = std::weak_ptr<ResourceUsage>;

    DescriptorHeap12(ComObject* device, UINT count) : Object12(Methods(), device), descriptors_(count) {}

    // Null for a handle that is in no living heap.
    static Descriptor* Find(D3D12_CPU_DESCRIPTOR_HANDLE handle) {
        Descriptor* found = nullptr;
        ForEach([&](DescriptorHeap12& heap) {
            for (Descriptor& descriptor : heap.descriptors_) {
                // The handle is compared and not dereferenced, so a stale one does no harm here.
                if (reinterpret_cast<SIZE_T>(&descriptor) == handle.ptr)
                    found = &descriptor;
            }
        });
        return found;
    }

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "ID3D12DescriptorHeap", {IDS_OF_DEVICE_CHILD_12, __uuidof(ID3D12DescriptorHeap)},
            {SERVE_DEVICE_CHILD_12, SERVE(DescriptorHeap12, ID3D12DescriptorHeap, GetCPUDescriptorHandleForHeapStart)});
        return table;
    }

    // Returns the pointer it was given, as Windows COM methods do for a struct result.
    D3D12_CPU_DESCRIPTOR_HANDLE* GetCPUDescriptorHandleForHeapStart(D3D12_CPU_DESCRIPTOR_HANDLE* handle) {
        handle->ptr = reinterpret_cast<SIZE_T>(descriptors_.data());
        return handle;
    }

    std::vector<Descriptor> descriptors_;
};

}  // namespace standins
