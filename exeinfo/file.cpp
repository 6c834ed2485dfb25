// readFile: what read() needs of a file, through the file layer, without
// reading a large program whole (the version resource sits in a section,
// and bytesNeeded says where the last one ends).
#include "exeinfo.h"

#include "document.h"
#include "files.h"

#include <algorithm>

namespace exeinfo {

FileInfo readFile(const std::string& path)
{
    try {
        files::InputFile file(path);
        FileInfo out;
        out.modified = std::int64_t(file.stamp().modified.tv_sec);
        const std::uint64_t size = std::min(file.size(), kReadLimit);
        std::string bytes;
        // Grows bytes to want (no further than the file and the limit);
        // false at the end of the file.
        const auto fill = [&](std::uint64_t want) {
            want = std::min(want, kReadLimit);
            bool more = true;
            while (bytes.size() < want && more) {
                const std::size_t have = bytes.size();
                bytes.resize(std::size_t(want));
                const std::size_t n = file.read(bytes.data() + have, bytes.size() - have);
                bytes.resize(have + n);
                more = n > 0;
            }
            return more;
        };
        // The headers first (4 KiB holds them in nearly every program), more
        // while they run on, then up to the end of the last section.
        std::uint64_t want = std::min<std::uint64_t>(4096, std::max<std::uint64_t>(size, 4096));
        for (;;) {
            const bool more = fill(want);
            if (const auto needed = bytesNeeded(bytes)) {
                if (*needed > bytes.size())
                    fill(*needed);
                break;
            }
            if (!more || bytes.size() < want || want >= kReadLimit ||
                read(bytes).status == ReadResult::Status::NotExecutable)
                break;
            want *= 2;
        }
        out.result = read(bytes);
        return out;
    } catch (const files::Failure& f) {
        throw core::cannotOpen(path, f);
    }
}

}  // namespace exeinfo
