// What a process has of the things that a session must give back.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <winternl.h>

#include <map>
#include <string>

#include "tests/robustness/WatchedLibrary.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"

namespace test {

// How many of each kind.
using Holdings = std::map<std::string, int64_t>;

// Wine's GetProcessHandleCount and GetGuiResources answer 0, so the tables themselves are counted.
inline void CountKernelObjects(Holdings& holdings) {
    // The query writes these records itself, so the order and width of the fields are fixed: in a
    // 64-bit build object lies at byte 8 and a record takes 24 bytes.
    struct Entry {
        ULONG process;
        BYTE type, flags;
        USHORT handle;
        void* object;
        ULONG access;
    };
    struct Table {
        // The query answers for the whole system, so the 8192 entries must hold the handles of
        // every process. A fuller table makes the query return a nonzero status, which fails the
        // expectation below.
        ULONG count;
        Entry entries[8192];
    };
    static Table table;
    static const auto query = reinterpret_cast<decltype(&NtQuerySystemInformation)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    EXPECT_EQ(query(SystemHandleInformation, &table, sizeof(table), nullptr), 0);
    holdings["handles"] =
        std::ranges::count(std::span(table.entries, table.count), GetCurrentProcessId(), &Entry::process);

    // Aligned because the records are read in place. ASSERT_EQ leaves the function when the query
    // fails, which needs a void return type; "threads" is then never set.
    alignas(SYSTEM_PROCESS_INFORMATION) static BYTE processes[1 << 16];
    ASSERT_EQ(query(SystemProcessInformation, processes, sizeof(processes), nullptr), 0);
    // Records differ in length, so each gives the distance in bytes from itself to the next, and 0
    // marks the last.
    for (const BYTE* at = processes;;) {
        const auto& process = *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(at);
        if (HandleToULong(process.UniqueProcessId) == GetCurrentProcessId())
            holdings["threads"] = process.NumberOfThreads;
        if (process.NextEntryOffset == 0)
            return;
        at += process.NextEntryOffset;
    }
}

// But for what makes up the window contexts, which Wine caches as it pleases.
inline int64_t CountGdiObjects() {
    struct Entry {
        void* object;
        ULONG owner;
        BYTE kind : 7, stock : 1;
        BYTE generation;
        BYTE type, flags;
        void* user;
    };
    constexpr size_t kTableInProcessBlock = 0xF8;
    const auto* block = reinterpret_cast<const BYTE*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    // The span takes in all 65536 slots, used or not, which is why a zero type has to be filtered
    // out below.
    const std::span table(*reinterpret_cast<const Entry* const*>(block + kTableInProcessBlock), 0x10000);
    enum : BYTE { kWindowContext = 1, kRegion = 4, kContextSurface = 5 };
    // Only the low seven bits are compared as the kind, so a stock object is judged like any other
    // of its kind.
    return std::ranges::count_if(table, [](const Entry& entry) {
        return entry.type && entry.kind != kWindowContext && entry.kind != kRegion && entry.kind != kContextSurface;
    });
}

// Counts direct children only, not windows nested within them.
inline int64_t CountChildWindows(HWND parent) {
    int64_t count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

inline Holdings CountHoldings(const sample::Host& host, const standins::Platform& platform) {
    // Read once, so that the five figures of the host's graphics come from the same moment.
    const sample::LentObjects lent = host.graphics.Lent();
    Holdings holdings = {{"heap blocks", WatchedLibrary::HeapBlocks()},
                         {"window contexts", WatchedLibrary::WindowContexts()},
                         {"GDI objects", CountGdiObjects()},
                         {"windows", CountChildWindows(host.MainWindow())},
                         {"host's regions", lent.regions},
                         {"host's brushes", lent.brushes},
                         {"host's bitmaps", lent.bitmaps},
                         {"host's contexts", lent.contexts},
                         {"uses of a stale handle", lent.staleUses},
                         {"host's tables", host.TablesOnLoan()},
                         {"Vorn locks", host.VornLockDepth()},
                         {"Vorn flags", host.VornFlags()}};
    CountKernelObjects(holdings);
    for (const auto& [maker, count] : platform.LiveObjects())
        holdings[maker] = count;
    return holdings;
}

// A kind that only the later count has is taken to grow from 0, since before[kind] inserts a zero;
// that is why before is a copy. Kinds that shrink or vanish pass.
inline testing::AssertionResult NoneGained(Holdings before, const Holdings& after) {
    testing::AssertionResult result = testing::AssertionSuccess();
    for (const auto& [kind, count] : after) {
        // Each gain builds a new failure around the earlier message, so that all are reported:
        // threads from 5 to 6 and windows from 0 to 1 give "threads: 5 -> 6. windows: 0 -> 1. ".
        if (count > before[kind])
            result = testing::AssertionFailure()
                     << result.message() << kind << ": " << before[kind] << " -> " << count << ". ";
    }
    return result;
}

}  // namespace test
