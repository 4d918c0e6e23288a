/*
 * Puts a test's bytes at the very end of whole read-write pages, with an inaccessible page on
 * either side.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace test {

// Zeroed bytes that end where an inaccessible page begins, so that one byte too many faults at once.
class GuardedBuffer {
public:
    // Rounds up to whole pages: 5000 bytes take 8192, and a size of 0 takes none.
    explicit GuardedBuffer(size_t size) : size_(size), usable_((size + kPage - 1) / kPage * kPage) {
#ifdef _WIN32
        block_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, usable_ + 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
        // VirtualAlloc() fails for a length of zero, so an empty buffer commits nothing and data()
        // points at the guard page.
        if (usable_ > 0)
            VirtualAlloc(block_ + kPage, usable_, MEM_COMMIT, PAGE_READWRITE);
#else
        block_ =
            static_cast<uint8_t*>(mmap(nullptr, usable_ + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(block_ + kPage, usable_, PROT_READ | PROT_WRITE);
#endif
    }

    GuardedBuffer(const void* content, size_t size) : GuardedBuffer(size) {
        if (size > 0)
            std::memcpy(data(), content, size);
    }

    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    ~GuardedBuffer() {
#ifdef _WIN32
        VirtualFree(block_, 0, MEM_RELEASE);
#else
        munmap(block_, usable_ + 2 * kPage);
#endif
    }

    // For 5000 bytes this lies 3192 bytes into the usable pages. The start may therefore be
    // unaligned, and reading before it faults only beyond that slack.
    uint8_t* data() const { return block_ + kPage + usable_ - size_; }
    size_t size() const { return size_; }
    std::span<uint8_t> bytes() const { return {data(), size_}; }

private:
    static constexpr size_t kPage = 4096;

    size_t size_;
    size_t usable_;
    uint8_t* block_;
};

}  // namespace test
