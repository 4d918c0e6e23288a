/*
 * Stands for an ID3D12Resource by owning a ResourceUsage, which holds the storage, the heap type
 * and the tracked state. Commands and views refer to that usage and not to this object, so
 * submitted work can still run after the program lets the resource go. The destructor marks the
 * usage as released, which is how a later submission that names it gets noticed.
 */
#pragma once

#include <memory>
#include <utility>

#include "standins/platform/d3d12/Object12.h"
#include "standins/platform/d3d12/ResourceUsage.h"

namespace standins {

class Resource12 : public Object12 {
public:
    Resource12(ComObject* device, std::shared_ptr<Storage12> storage, D3D12_HEAP_TYPE heap, D3D12_HEAP_FLAGS heapFlags,
               D3D12_RESOURCE_STATES state)
        : Object12(Methods(), device),
          usage_(std::make_shared<ResourceUsage>(std::move(storage), heap, state)),
          heapFlags_(heapFlags) {}
    ~Resource12() override { usage_->NoteRelease(); }

    // Null for what is not a stand-in's resource.
    static std::shared_ptr<ResourceUsage> UsageOf(ID3D12Resource* resource) {
        const Resource12* own = From<Resource12>(resource);
        return own ? own->usage_ : nullptr;
    }

    ResourceUsage& Usage() { return *usage_; }

    // Shares the storage without the usage, so a resource opened from the handle tracks its states
    // separately.
    HRESULT CreateSharedHandle(HANDLE* handle) {
        return heapFlags_ & D3D12_HEAP_FLAG_SHARED ? MakeNtHandle(usage_->storage, handle)
                                                   : Misuse("the resource was not made to be shared");
    }

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "ID3D12Resource", {IDS_OF_DEVICE_CHILD_12, __uuidof(ID3D12Resource)},
            {SERVE_DEVICE_CHILD_12, SERVE(Resource12, ID3D12Resource, Map), SERVE(Resource12, ID3D12Resource, Unmap),
             SERVE(Resource12, ID3D12Resource, GetDesc), SERVE(Resource12, ID3D12Resource, GetHeapProperties)});
        return table;
    }

    HRESULT Map(UINT, const D3D12_RANGE*, void** data) {
        // The program learns of a destination that cannot be mapped in no other way, so this is no misuse.
        if (usage_->heap == D3D12_HEAP_TYPE_DEFAULT)
            return E_INVALIDARG;
        // Mappings are counted: each Map needs its own Unmap. A call with a null data pointer
        // counts too.
        ++mappings_;
        if (data)
            *data = usage_->storage->Memory();
        return S_OK;
    }

    void Unmap(UINT, const D3D12_RANGE*) {
        if (mappings_ == 0)
            Misuse("the resource is not mapped");
        else
            --mappings_;
    }

    D3D12_RESOURCE_DESC* GetDesc(D3D12_RESOURCE_DESC* desc) { return &(*desc = usage_->storage->Desc()); }

    HRESULT GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags) {
        // Fields left out are zero, which means UNKNOWN for the page property and the memory pool,
        // as fits a heap that is not custom.
        if (properties)
            *properties = {.Type = usage_->heap, .CreationNodeMask = 1, .VisibleNodeMask = 1};
        if (flags)
            *flags = heapFlags_;
        return S_OK;
    }

    std::shared_ptr<ResourceUsage> usage_;
    D3D12_HEAP_FLAGS heapFlags_;
    int mappings_ = 0;
};

}  // namespace standins
