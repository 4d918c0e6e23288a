/*
 * Splits ExecuteCommandLists into checks made at once and work done later. A Submission visits the
 * commands of the lists in order, checks and updates the tracked states of their resources, and
 * collects the pixel work, which Finish gives to the timeline in one piece. Signal and Wait go to
 * the fence with that same timeline.
 */
#include "standins/platform/d3d12/Queue12.h"

#include <set>
#include <span>
#include <utility>
#include <vector>

#include "standins/platform/d3d12/Fence12.h"

namespace standins {
namespace {

const char* NameOfQueue(D3D12_COMMAND_LIST_TYPE type) {
    if (type == D3D12_COMMAND_LIST_TYPE_DIRECT)
        return "a direct queue";
    return type == D3D12_COMMAND_LIST_TYPE_COMPUTE ? "a compute queue" : "a copy queue";
}

// Adds up the pixels and also the running sums, so that their order counts. Pixels 1, 2 and 2, 1
// both have the sum 3, but their sums of sums are 1 + 3 = 4 and 2 + 3 = 5. Overflow just wraps, as
// the numbers are unsigned. Equal fingerprints do not prove equal pixels.
uint64_t Fingerprint(const Region12& region) {
    const PixelView pixels = region.resource->storage->View(region.layout).Part(region.area);
    uint64_t sum = 0;
    uint64_t sumOfSums = 0;
    for (LONG y = 0; y < pixels.size.cy; ++y) {
        for (const uint32_t pixel : std::span(pixels.Row(y), pixels.size.cx))
            sumOfSums += sum += pixel;
    }
    return sum ^ (sumOfSums * 0x9E3779B97F4A7C15);
}

void Write(const Region12& region, Picture pixels) {
    region.resource->storage->Write(region.layout, region.area, pixels.View());
}

// The commands of one ExecuteCommandLists on their way to a queue.
class Submission {
public:
    Submission(Timeline& queue, QueueCounters& counts) : queue_(queue), counts_(counts) {}

    void operator()(const CopyCommand& copy) {
        ++counts_.copies;
        Use(copy.from, D3D12_RESOURCE_STATE_COPY_SOURCE, Access::Read);
        Use(copy.to, D3D12_RESOURCE_STATE_COPY_DEST, Access::Write);
        if (copy.to.resource->presentQueue)
            TheState().counters.bytesCopiedToBackBuffers += BytesIn(copy.to.area);
        // Taken at submission, because the program can write to mapped upload memory without
        // making a call. The retire step takes it again and compares.
        if (copy.from.resource->heap == D3D12_HEAP_TYPE_UPLOAD)
            uploads_.emplace_back(copy.from, Fingerprint(copy.from));
        // Capturing the command by value also holds its resources, so the work does not depend on
        // the list. The source is read when the work runs, not now.
        work_.emplace_back(
            [copy] { Write(copy.to, copy.from.resource->storage->Read(copy.from.layout, copy.from.area)); });
    }

    void operator()(const ClearCommand& clear) {
        ++counts_.clears;
        Use(clear.target, D3D12_RESOURCE_STATE_RENDER_TARGET, Access::Write);
        work_.emplace_back([clear] { Write(clear.target, Picture(SizeOf(clear.target.area), clear.pixel)); });
    }

    void operator()(const BarrierCommand& barrier) {
        ++counts_.barriers;
        barrier.resource->Transition(queue_, barrier.before, barrier.after);
        resources_.insert(barrier.resource.get());
    }

    // To be called once, after the last command, as it moves the collected work out.
    void Finish(D3D12_COMMAND_LIST_TYPE queueType) {
        // States decay once per ExecuteCommandLists and not per list, so a later list in the same
        // call still meets the promotions of an earlier one.
        for (ResourceUsage* resource : resources_)
            resource->Decay(queueType);
        const auto run = [work = std::move(work_)] {
            for (const auto& command : work)
                command();
        };
        const auto retire = [uploads = std::move(uploads_)] {
            for (const auto& [region, fingerprint] : uploads) {
                if (Fingerprint(region) != fingerprint)
                    Hazard("an upload buffer was overwritten before its copy had completed");
            }
        };
        queue_.Submit({run, retire});
    }

private:
    void Use(const Region12& region, D3D12_RESOURCE_STATES state, Access access) {
        region.resource->Use(queue_, state, region.area, access);
        resources_.insert(region.resource.get());
    }

    Timeline& queue_;
    QueueCounters& counts_;
    std::set<ResourceUsage*> resources_;
    std::vector<std::function<void()>> work_;
    std::vector<std::pair<Region12, uint64_t>> uploads_;
};

}  // namespace

Queue12::Queue12(ComObject* device, const D3D12_COMMAND_QUEUE_DESC& desc)
    : Object12(Methods(), device), desc_(desc), timeline_(std::make_shared<Timeline>(NameOfQueue(desc.Type))) {}

const MethodTable& Queue12::Methods() {
    static const MethodTable table(
        "ID3D12CommandQueue", {IDS_OF_DEVICE_CHILD_12, __uuidof(ID3D12CommandQueue)},
        {SERVE_DEVICE_CHILD_12, SERVE(Queue12, ID3D12CommandQueue, ExecuteCommandLists),
         SERVE(Queue12, ID3D12CommandQueue, Signal), SERVE(Queue12, ID3D12CommandQueue, Wait),
         SERVE(Queue12, ID3D12CommandQueue, GetDesc)});
    return table;
}

void Queue12::ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) {
    if (TheState().objects.IsOnRemovedDevice(AsInterface()))
        return;
    // Comes before the checks, because resources note the queue's current time as that of their
    // last use. Otherwise these uses would carry the time of earlier work.
    timeline_->Advance();
    Submission submission(*timeline_, Counts());
    for (ID3D12CommandList* list : std::span(lists, count)) {
        auto* own = From<CommandList12>(list);
        // A list that is refused is skipped, and the rest still run.
        if (!own || own->GetType() != Type()) {
            Misuse("the list is missing, or for another type of queue");
        } else if (const std::vector<Command>* commands = own->SubmitTo(*timeline_)) {
            ++Counts().lists;
            for (const Command& command : *commands)
                std::visit(submission, command);
        }
    }
    submission.Finish(Type());
}

// Taking the operation as a member pointer lets Signal and Wait share the conversion of the fence
// and its failure.
HRESULT Queue12::Queue(HRESULT (Fence::*operation)(Timeline&, uint64_t), ID3D12Fence* fence, UINT64 value) {
    auto* own = From<Fence12>(fence);
    return own ? (own->Shared().*operation)(*timeline_, value) : Misuse("it takes a Direct3D 12 fence");
}

QueueCounters& Queue12::Counts() const {
    Counters& counters = TheState().counters;
    if (Type() == D3D12_COMMAND_LIST_TYPE_DIRECT)
        return counters.direct;
    return Type() == D3D12_COMMAND_LIST_TYPE_COMPUTE ? counters.compute : counters.copy;
}

}  // namespace standins
