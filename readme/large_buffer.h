// Room for a large result, shared by the fast Read and Compose.
#pragma once

#include <cstdint>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace readme::detail {

// Reserves room for n bytes. A large buffer is first touched page by page as
// it is written, and on Linux faulting in 4 KB pages costs as much as the
// copy itself; asking for transparent huge pages (advice only, the buffer's
// contents and ownership are untouched) makes a 100 MB text twice as fast.
inline void reserveLarge(std::string& s, std::size_t n)
{
    s.reserve(n);
#if defined(__linux__)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (n < 4 * kHuge)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(s.data()) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(s.data()) + n) & ~(kHuge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace readme::detail
