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

// Reserves room for n bytes in s, with the advice above.
inline void reserveLarge(std::string& s, std::size_t n)
{
    s.reserve(n);
    adviseHugePages(s.data(), n);
}

}  // namespace base
