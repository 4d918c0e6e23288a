#pragma once

#include <dxgi.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/log/Report.h"

namespace tev::gfx {

constexpr uint32_t kUploadBytesPerPixel = 4;

// Pixels that the CPU may write.
struct MappedPixels {
    uint8_t* data = nullptr;
    uint32_t pitch = 0;

    uint8_t* At(int64_t x, int64_t y) const {
        return data + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * kUploadBytesPerPixel;
    }
};

struct UploadBuffer {
    uint64_t byteSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool inUse = false;
};

// The buffers of a pool. The unused ones are kept in order of size, so that a small request does not take what a large
// one will need, and so that no search passes those that the GPU still has.
template <class Buffer>
class UploadStock {
public:
    size_t Count() const { return buffers_.size(); }

    void Add(Buffer buffer) {
        unused_.reserve(std::bit_ceil(buffers_.size() + 1));
        const void* const resource = buffer.resource.Get();
        Shelve(buffers_.emplace(resource, std::move(buffer)).first->second);
    }

    bool HasUnused(uint32_t width, uint32_t height) const { return FindUnused(width, height) != unused_.end(); }

    // Null when none is large enough.
    Buffer* TakeUnused(uint32_t width, uint32_t height) {
        const auto found = FindUnused(width, height);
        if (found == unused_.end())
            return nullptr;
        Buffer* const buffer = *found;
        unused_.erase(found);
        buffer->inUse = true;
        return buffer;
    }

    // Ignores the resources of other owners, and never allocates.
    void PutBack(const void* resource) {
        const auto entry = buffers_.find(resource);
        if (entry != buffers_.end() && std::exchange(entry->second.inUse, false))
            Shelve(entry->second);
    }

private:
    auto FirstUnusedOf(uint64_t byteSize) const {
        return std::ranges::lower_bound(unused_, byteSize, {}, &Buffer::byteSize);
    }

    auto FindUnused(uint32_t width, uint32_t height) const {
        return std::find_if(FirstUnusedOf(uint64_t{width} * height * kUploadBytesPerPixel), unused_.end(),
                            [&](const Buffer* buffer) { return buffer->Fits(width, height); });
    }

    void Shelve(Buffer& buffer) { unused_.insert(FirstUnusedOf(buffer.byteSize), &buffer); }

    std::unordered_map<const void*, Buffer> buffers_;
    std::vector<Buffer*> unused_;
};

// A buffer out of a pool, which it may outlive. It goes back when the lease ends, unless the GPU has been given it.
template <class Buffer>
class UploadLease {
public:
    UploadLease() = default;
    UploadLease(std::shared_ptr<UploadStock<Buffer>> stock, Buffer& buffer) : buffer_(&buffer, {std::move(stock)}) {}

    // Work that reads the buffer has been queued: the pool hears from the GPU when that is finished.
    void LeaveToGpu() { std::ignore = buffer_.release(); }

    explicit operator bool() const { return buffer_ != nullptr; }
    Buffer* operator->() const { return buffer_.get(); }

private:
    struct Return {
        std::shared_ptr<UploadStock<Buffer>> stock;
        void operator()(Buffer* buffer) const { stock->PutBack(buffer->resource.Get()); }
    };

    std::unique_ptr<Buffer, Return> buffer_;
};

struct UploadPoolSettings {
    DXGI_FORMAT format = DXGI_FORMAT_B8G8R8A8_UNORM;
    uint32_t maxBytes = 0;  // the buffer that reaches this is the last
    uint32_t maxCount = 0;
};

// What the pools of both APIs share. Buffers are made on demand and go only with the pool.
template <class Buffer>
class UploadBufferPool {
public:
    UploadBufferPool(const UploadBufferPool&) = delete;
    UploadBufferPool& operator=(const UploadBufferPool&) = delete;

    bool IsAboveLargest(uint32_t width, uint32_t height) const {
        return width > largestWidth_ || height > largestHeight_;
    }
    // Whether a request would be met without waiting.
    bool HasRoomFor(uint32_t width, uint32_t height) const { return MayGrow() || stock_->HasUnused(width, height); }

protected:
    explicit UploadBufferPool(const UploadPoolSettings& settings) : settings_(settings) {}
    ~UploadBufferPool() = default;

    // An unused buffer; or a new one, within the limits; or one that comes back during `waitForGpu`; or none.
    template <class Wait>
    UploadLease<Buffer> Take(uint32_t width, uint32_t height, Wait&& waitForGpu) {
        Buffer* buffer = stock_->TakeUnused(width, height);
        if (!buffer && MayGrow() && Grow(width, height))
            buffer = stock_->TakeUnused(width, height);
        if (!buffer) {
            TRACE_INFO("GetUnusedUploadBuffer", totalBytes_, settings_.maxBytes, stock_->Count());
            waitForGpu();
            buffer = stock_->TakeUnused(width, height);
        }
        if (!buffer) {
            TRACE_ERROR("GetUnusedUploadBuffer", totalBytes_, settings_.maxBytes, stock_->Count());
            return {};
        }
        return {stock_, *buffer};
    }

    void OnGpuFinished(const void* resource) { stock_->PutBack(resource); }

    // Reports its own failure. The trace of a new buffer carries Buffer::kCreatedBy.
    virtual HRESULT CreateUploadBuffer(Buffer& buffer) = 0;

    const UploadPoolSettings settings_;
    bool outOfMemory_ = false;  // no further buffer is made

private:
    bool MayGrow() const {
        return !outOfMemory_ && totalBytes_ < settings_.maxBytes && stock_->Count() < settings_.maxCount;
    }

    bool Grow(uint32_t width, uint32_t height) {
        Buffer buffer;
        buffer.width = width;
        buffer.height = height;
        if (FAILED(CreateUploadBuffer(buffer)))
            return false;
        const uint64_t byteSize = buffer.byteSize;
        stock_->Add(std::move(buffer));
        largestWidth_ = std::max(largestWidth_, width);
        largestHeight_ = std::max(largestHeight_, height);
        totalBytes_ += byteSize;
        TRACE_INFO(Buffer::kCreatedBy, totalBytes_);
        return true;
    }

    const std::shared_ptr<UploadStock<Buffer>> stock_ = std::make_shared<UploadStock<Buffer>>();
    uint32_t largestWidth_ = 0;
    uint32_t largestHeight_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace tev::gfx
