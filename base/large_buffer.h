// Room for a large result, shared by the codec and the readme format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace base {

// Asks for transparent huge pages under [data, data + n), a buffer that is
// about to be written (advice only: its contents and ownership are
// untouched). A large buffer is first touched page by page as it is written,
// and on Linux faulting in 4 KB pages costs as much as the copy itself; huge
// pages make a 100 MB text twice as fast. Small buffers are left alone.
inline void adviseHugePages(void* data, std::size_t n)
{
#if defined(__linux__)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (n < 4 * kHuge)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + n) & ~(kHuge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)n;
#endif
}

// Makes the pages under [data, data + n), a buffer about to be written from
// start to end, present at once (advice only, and only where the system has
// it: Linux 5.14 and later). Faulting a page in on its first write costs
// about a microsecond each, more in a virtual machine; one call that maps
// them all costs a fraction of that, which for a text of a megabyte is a
// tenth of the work on it. Buffers of less than 64 KiB are left alone.
inline void prefault(void* data, std::size_t n)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    if (n < 16 * kPage)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + n) & ~(kPage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)n;
#endif
}

// Reserves room for n bytes in s, with the advice above.
inline void reserveLarge(std::string& s, std::size_t n)
{
    s.reserve(n);
    adviseHugePages(s.data(), n);
}

}  // namespace base
