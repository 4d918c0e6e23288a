/*
 * Holds what the renderers of single commands share: choosing a queue, recording and submitting
 * copies, and keeping Direct3D 11 and the queues in order. Work for a queue first waits for the
 * frame buffer and the other queues, then is recorded, then flushed. A failed flush marks the copy
 * engine as failed, which turns later commands to the Direct3D 11 form.
 */
#include "d3d11/CommandRenderer.h"

namespace tev::gfx {

// The choice of queueType_ reads copyEngine_, so that member must stay declared before it.
CommandRenderer::CommandRenderer(const CommandRendererParams& params, LastWriter kind,
                                 D3D12_COMMAND_LIST_TYPE preferredQueue)
    : surfaceId_(params.surfaceId),
      width_(params.width),
      height_(params.height),
      settings_(params.settings),
      resources_(params.resources),
      copyEngine_(params.copyEngine),
      lvb_(params.lvb),
      queueType_(UsesD3D12() ? copyEngine_->GetQueueType(preferredQueue) : D3D12_COMMAND_LIST_TYPE_DIRECT),
      kind_(kind) {
    // Without a usable fence each submission waits for its own end, and the shared upload buffers
    // are not used.
    if (lvb_->IsFenceUsable())
        return;
    TRACE_INFO("no usable fence", surfaceId_);
    settings_.commands.executeOption = Option::ExecuteAndWait;
    settings_.commands.executeOptionExplicit = 1;
    settings_.enableUploadBufferPool = false;
}

// A surface submits the queues before it ends. If even that failed, no substitute may come back to it.
CommandRenderer::~CommandRenderer() {
    if (UsesD3D12())
        GetQueue().DropSubstitutes();
}

bool CommandRenderer::RecordCopies(const char* function, const char* failure, ID3D12Resource* destination,
                                   ID3D12Resource* source, std::span<const CopyRegion> regions,
                                   const D3D12_PLACED_SUBRESOURCE_FOOTPRINT* footprint) const {
    // This only fills the command list; FlushQueue submits it.
    const CopyEngine::CopyOptions options = {
        .queueType = queueType_, .execute = Option::Record, .footprint = footprint};
    return !Failed(function, copyEngine_->CopyTextureRects(destination, source, regions, options), failure);
}

bool CommandRenderer::ExecuteAndWaitCopyEngineOperation() const {
    return !UsesD3D12() ||
           !Failed("ExecuteAndWaitCopyEngineOperation", copyEngine_->WaitD3D11ImmediateContextOnD3D12CommandQueues(),
                   "D3D12CopyEngine::WaitD3D11ImmediateContextOnD3D12CommandQueues");
}

bool CommandRenderer::OrderQueuesAfterD3D11() const {
    constexpr const char* kName = "ExecuteAndWaitD3D11LvbOperation";
    return !UsesD3D12() || (!Failed(kName, lvb_->Execute(), "D3D11Lvb::Execute.") &&
                            !Failed(kName, copyEngine_->WaitD3D12CommandQueueOnD3D11ImmediateContext(),
                                    "D3D12CopyEngine::WaitD3D12CommandQueueOnD3D11ImmediateContext"));
}

bool CommandRenderer::OrderQueueAfterAllWork() {
    if (!ExecuteAndWaitD3D11LvbOperation())
        return false;
    // The wait for the other queues is skipped while the resources still note this kind's queue as
    // in order. The note is made only after both waits have succeeded.
    if (!resources_->IsQueueInOrder(kind_) && Failed("CommandRenderer", copyEngine_->WaitCommandQueueExcept(queueType_),
                                                     "D3D12CopyEngine::WaitCommandQueueExcept"))
        return false;
    resources_->SetQueueInOrder(kind_);
    return true;
}

bool CommandRenderer::FlushQueue(const char* function, Option option) {
    CopyEngine::Direct3D12Queue& queue = GetQueue();
    const uint64_t submissions = queue.GetSubmissionCount();
    if (!Failed(function, queue.Flush(option), "Direct3D12Queue::Flush"))
        return true;
    // When only the signal or the wait failed the commands are on their way, and a scroll must not be made twice.
    copyEngineFailed_ = true;
    // A count that went from 7 to 8 shows that the commands were submitted: true keeps the caller
    // from drawing them again. If it is still 7 they never left, and the caller may use its
    // substitute.
    return queue.GetSubmissionCount() != submissions;
}

}  // namespace tev::gfx
