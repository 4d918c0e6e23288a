#pragma once

#include <memory>

#include "gpu/D3DRenderResources.h"

namespace tev::gfx {

struct CommandRendererParams {
    uint32_t surfaceId = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    D3DRenderSettings settings;
    std::shared_ptr<D3DRenderResources> resources;
    std::shared_ptr<CopyEngine::D3D12CopyEngine> copyEngine;  // may be null
    std::shared_ptr<D3D11Lvb> lvb;
};

// Draws one kind of command on a surface: on a queue of its copy engine when it can, and otherwise through its frame
// buffer. Keeps the two APIs and the queues in order, by waits on the GPU. Used under the renderer lock, with
// rectangles that are clipped.
class CommandRenderer {
public:
    CommandRenderer(const CommandRenderer&) = delete;
    CommandRenderer& operator=(const CommandRenderer&) = delete;

protected:
    using Option = CopyEngine::CommandExecuteOption;

    // The queue is the preferred one if the engine has it.
    CommandRenderer(const CommandRendererParams& params, LastWriter kind, D3D12_COMMAND_LIST_TYPE preferredQueue);
    ~CommandRenderer();

    bool UsesD3D12() const { return IsUsingD3D12(copyEngine_); }
    Option GetExecuteOption() const { return settings_.commands.executeOption; }
    CopyEngine::Direct3D12Queue& GetQueue() const { return copyEngine_->GetCommandQueue(queueType_); }
    // Records copies into the renderer's queue. `failure` is the report's text.
    bool RecordCopies(const char* function, const char* failure, ID3D12Resource* destination, ID3D12Resource* source,
                      std::span<const CopyRegion> regions,
                      const D3D12_PLACED_SUBRESOURCE_FOOTPRINT* footprint = nullptr) const;

    // The first form until it fails once; from then on the second, if the settings allow it.
    template <class CopyEngineForm, class D3D11Form>
    bool RunEither(CopyEngineForm&& copyEngineForm, D3D11Form&& d3d11Form) {
        if (!UsesD3D12())
            return d3d11Form();
        if (!copyEngineFailed_ && copyEngineForm())
            return true;
        copyEngineFailed_ = true;
        return settings_.recoverCopyEngineFailure && d3d11Form();
    }

    // The same for commands that the execute option may leave in the list. They are reported as done, so should the
    // list fail later, a copy of the second form runs in their place.
    template <class CopyEngineForm, class D3D11Form>
    bool RecordEither(CopyEngineForm&& copyEngineForm, const D3D11Form& d3d11Form) {
        const auto recordWithSubstitute = [&] {
            if (!copyEngineForm())
                return false;
            if (GetQueue().HasUnsubmittedCommands()) {
                GetQueue().AddSubstitute([this, d3d11Form] {
                    copyEngineFailed_ = true;
                    return d3d11Form();
                });
            }
            return true;
        };
        return RunEither(recordWithSubstitute, d3d11Form);
    }

    // Has `record` put commands into the queue, after all earlier work. False means that they will not run.
    template <class Record>
    bool RunOnQueue(const char* function, Option option, Record&& record) {
        return OrderQueueAfterAllWork() && record() && FlushQueue(function, option);
    }

    // Has `work` draw through the frame buffer, after the queues' work so far and before all that follows.
    template <class Work>
    bool RunOnD3D11(Work&& work) {
        if (!ExecuteAndWaitCopyEngineOperation())
            return false;
        const bool done = work();
        ExecuteAndWaitD3D11LvbOperation();
        return done;
    }

    // Every operation leaves its mark, whatever its outcome.
    bool Marked(bool done) const {
        resources_->SetLastWriter(kind_);
        return done;
    }

    // Direct3D 11 waits for the queues.
    bool ExecuteAndWaitCopyEngineOperation() const;
    // The queues wait for the frame buffer, if it has any work.
    bool ExecuteAndWaitD3D11LvbOperation() const { return lvb_->IsIdle() || OrderQueuesAfterD3D11(); }
    bool OrderQueuesAfterD3D11() const;

    const uint32_t surfaceId_;
    const uint32_t width_;
    const uint32_t height_;
    D3DRenderSettings settings_;
    const std::shared_ptr<D3DRenderResources> resources_;
    const std::shared_ptr<CopyEngine::D3D12CopyEngine> copyEngine_;
    const std::shared_ptr<D3D11Lvb> lvb_;
    const D3D12_COMMAND_LIST_TYPE queueType_;
    bool copyEngineFailed_ = false;

private:
    bool OrderQueueAfterAllWork();
    bool FlushQueue(const char* function, Option option);

    const LastWriter kind_;
};

}  // namespace tev::gfx
