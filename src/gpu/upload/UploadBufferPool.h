#pragma once

#include <dxgi.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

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

// A buffer out of a pool, which it may outlive. It goes back when the lease ends, unless the GPU has been given it.
template <class Buffer>
class UploadLease {
public:
    UploadLease() = default;
    explicit UploadLease(std::shared_ptr<Buffer> buffer) : buffer_(std::move(buffer)) { buffer_->inUse = true; }
    UploadLease(UploadLease&& other) noexcept = default;
    UploadLease& operator=(UploadLease other) noexcept {
        buffer_.swap(other.buffer_);
        return *this;
    }
    ~UploadLease() {
        if (buffer_)
            buffer_->inUse = false;
    }

    // Work that reads the buffer has been queued: the pool hears from the GPU when that is finished.
    void LeaveToGpu() { buffer_.reset(); }

    explicit operator bool() const { return buffer_ != nullptr; }
    Buffer* operator->() const { return buffer_.get(); }
    Buffer& operator*() const { return *buffer_; }

private:
    std::shared_ptr<Buffer> buffer_;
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
    bool HasRoomFor(uint32_t width, uint32_t height) const { return MayGrow() || FindUnused(width, height); }
    size_t GetBufferCount() const { return buffers_.size(); }
    uint64_t GetTotalBytes() const { return totalBytes_; }

protected:
    explicit UploadBufferPool(const UploadPoolSettings& settings) : settings_(settings) {}
    ~UploadBufferPool() = default;

    // An unused buffer; or a new one, within the limits; or one that comes back during `waitForGpu`; or none.
    template <class Wait>
    UploadLease<Buffer> Take(uint32_t width, uint32_t height, Wait&& waitForGpu) {
        std::shared_ptr<Buffer> buffer = FindUnused(width, height);
        if (!buffer && MayGrow())
            buffer = Grow(width, height);
        if (!buffer) {
            TRACE_INFO("GetUnusedUploadBuffer waits", totalBytes_, settings_.maxBytes, buffers_.size());
            waitForGpu();
            buffer = FindUnused(width, height);
        }
        if (!buffer) {
            TRACE_ERROR("GetUnusedUploadBuffer found none", totalBytes_, settings_.maxBytes, buffers_.size());
            return {};
        }
        return UploadLease(std::move(buffer));
    }

    // Resources of other owners are ignored.
    void OnGpuFinished(const void* resource) {
        if (const auto entry = buffers_.find(resource); entry != buffers_.end())
            entry->second->inUse = false;
    }

    // Reports its own failure.
    virtual HRESULT CreateUploadBuffer(Buffer& buffer) = 0;

    const UploadPoolSettings settings_;
    bool outOfMemory_ = false;  // no further buffer is made

private:
    std::shared_ptr<Buffer> FindUnused(uint32_t width, uint32_t height) const {
        for (const auto& [resource, buffer] : buffers_) {
            if (!buffer->inUse && buffer->Fits(width, height))
                return buffer;
        }
        return nullptr;
    }

    bool MayGrow() const {
        return !outOfMemory_ && totalBytes_ < settings_.maxBytes && buffers_.size() < settings_.maxCount;
    }

    std::shared_ptr<Buffer> Grow(uint32_t width, uint32_t height) {
        auto buffer = std::make_shared<Buffer>();
        buffer->width = width;
        buffer->height = height;
        if (FAILED(CreateUploadBuffer(*buffer)))
            return nullptr;
        buffers_.emplace(buffer->resource.Get(), buffer);
        largestWidth_ = std::max(largestWidth_, width);
        largestHeight_ = std::max(largestHeight_, height);
        totalBytes_ += buffer->byteSize;
        TRACE_INFO("CreateUploadBuffer", totalBytes_);
        return buffer;
    }

    std::unordered_map<const void*, std::shared_ptr<Buffer>> buffers_;
    uint32_t largestWidth_ = 0;
    uint32_t largestHeight_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace tev::gfx
