/*
 * Holds what one Direct3D 12 command list records: copies, clears and barriers as plain values,
 * along with the resources and pixels they name. CreateCommandList calls Reset on a new list
 * before handing it out. A queue then asks SubmitTo for the commands and visits each by its type,
 * so a new kind of command also needs an overload in the queue's visitor.
 */
#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "standins/platform/d3d12/CommandAllocator12.h"
#include "standins/platform/d3d12/ResourceUsage.h"

namespace standins {

// Some pixels of a resource.
struct Region12 {
    // Shared ownership lets work that a queue still holds reach the storage after the program has
    // released the resource.
    std::shared_ptr<ResourceUsage> resource;
    Storage12::Layout layout;
    RECT area;
};

struct CopyCommand {
    Region12 to, from;
};

struct ClearCommand {
    Region12 target;
    uint32_t pixel;
};

struct BarrierCommand {
    std::shared_ptr<ResourceUsage> resource;
    D3D12_RESOURCE_STATES before, after;
};

using Command = std::variant<CopyCommand, ClearCommand, BarrierCommand>;

// Checks and records commands. As on Windows, one that is not valid makes Close fail.
class CommandList12 : public Object12 {
public:
    CommandList12(ComObject* device, D3D12_COMMAND_LIST_TYPE type) : Object12(Methods(), device), type_(type) {}
    ~CommandList12() override;

    HRESULT Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* pipelineState);
    // Has to equal the queue's type, or ExecuteCommandLists skips the list.
    D3D12_COMMAND_LIST_TYPE GetType() { return type_; }

    // The commands for the queue's current work; null when the list is not fit to be executed.
    const std::vector<Command>* SubmitTo(const Timeline& queue);

private:
    static const MethodTable& Methods();

    HRESULT Close();
    void CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* destination, UINT x, UINT y, UINT z,
                           const D3D12_TEXTURE_COPY_LOCATION* source, const D3D12_BOX* box);
    void ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers);
    void OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* views, BOOL singleRange,
                            const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil);
    void ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const float* color, UINT count,
                               const D3D12_RECT* rects);

    void Record(Command command);
    void Refuse(const char* why);

    D3D12_COMMAND_LIST_TYPE type_;
    std::shared_ptr<CommandAllocator12::Usage> allocator_;
    uint64_t allocatorResets_ = 0;
    bool recording_ = false;
    bool valid_ = true;
    std::vector<Command> commands_;
};

}  // namespace standins
