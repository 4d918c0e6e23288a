#pragma once

#include <memory>

#include "standins/platform/d3d12/Object12.h"
#include "standins/platform/gpu/Clock.h"

namespace standins {

class CommandAllocator12 : public Object12 {
public:
    // What the allocator shares with its lists, which do not keep it alive.
    struct Usage {
        D3D12_COMMAND_LIST_TYPE type;
        bool recording = false;
        uint64_t resets = 0;  // each voids the lists that were recorded before it
        Clock lastUses;
    };

    CommandAllocator12(ComObject* device, D3D12_COMMAND_LIST_TYPE type)
        : Object12(Methods(), device), usage_(std::make_shared<Usage>(Usage{type})) {}
    ~CommandAllocator12() override { FreeCommands(); }

    const std::shared_ptr<Usage>& GetUsage() const { return usage_; }

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "ID3D12CommandAllocator", {IDS_OF_DEVICE_CHILD_12, __uuidof(ID3D12CommandAllocator)},
            {SERVE_DEVICE_CHILD_12, SERVE(CommandAllocator12, ID3D12CommandAllocator, Reset)});
        return table;
    }

    HRESULT Reset() {
        return usage_->recording ? Hazard("a list is still recording into the allocator") : FreeCommands();
    }

    // Windows does not notice, so the call succeeds all the same.
    HRESULT FreeCommands() {
        ++usage_->resets;
        return CpuClock().Covers(usage_->lastUses) ? S_OK
                                                   : Hazard("the allocator's commands may still be in flight", S_OK);
    }

    std::shared_ptr<Usage> usage_;
};

}  // namespace standins
