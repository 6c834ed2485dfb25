// The safe save against a scratch folder: a file of random size is saved
// over, on every path a save can take (a new file, a rename over a file, a
// write in place of a hard-linked file, through a symbolic link, to a link
// whose target does not exist yet), with one step of the save made to fail
// with a chosen error (files::safe::faults). Whatever happens:
//   - a save that succeeds leaves the new content (in every name of the
//     file), the link a link, and nothing else in the folders;
//   - a save that fails leaves the old content (no file at all, for a new
//     one), except after a write in place that failed part way, where the
//     backup it names holds the old content whole and is the only thing left
//     besides the file;
//   - no temporary file is ever left.
//
// The input: byte 0 the path (mod 5), bytes 1-2 the step made to fail
// (0xFFFF: none), byte 3 the error (mod the table below), byte 4 bit 0 a
// backup folder given, bytes 5 and 6 how many times the old and the new
// content's pieces repeat (to reach sizes past the save's write pieces); the
// rest is split at 0x1E into the old content and the new one. The folder
// lives under /dev/shm where there is one, so flushes cost nothing.
#include "files/safefile.h"
#include "fuzz/check.h"
#include "fuzz/scratch.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path& folder()
{
    return fuzzscratch::folder("safefile");
}

using fuzzscratch::contentOf;
using fuzzscratch::put;

std::vector<std::string> names(const fs::path& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string repeated(std::string_view piece, unsigned times)
{
    std::string s;
    s.reserve(piece.size() * times);
    for (unsigned i = 0; i < times; ++i)
        s += piece;
    return s;
}

constexpr int kErrors[] = {EIO, ENOSPC, EACCES, EPERM, EROFS, EDQUOT, EFBIG, ENOENT, EEXIST, EXDEV};
enum Path { NewFile, OverAFile, HardLink, SymbolicLink, DanglingLink, kPaths };
const char* const kPathNames[] = {"new file", "over a file", "hard link", "symbolic link", "dangling link"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 7)
        return 0;
    const Path path = static_cast<Path>(data[0] % kPaths);
    const long step = data[1] << 8 | data[2];
    const int error = kErrors[data[3] % std::size(kErrors)];
    const bool withBackupFolder = data[4] & 1;
    const unsigned oldTimes = data[5] % 64 + 1, newTimes = data[6] % 64 + 1;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 7, size - 7);
    const std::size_t split = rest.find('\x1e');
    const std::string old = repeated(rest.substr(0, split), oldTimes);
    const std::string now =
        split == std::string_view::npos ? std::string() : repeated(rest.substr(split + 1), newTimes);

    const fs::path dir = folder() / "files";
    const fs::path backups = folder() / "state" / "backups";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove_all(folder() / "state", ec);
    fs::create_directory(dir);
    const fs::path target = dir / "Readme.txt";
    fs::path file = target;  // the file that holds the content
    if (path == SymbolicLink || path == DanglingLink) {
        file = dir / "real.txt";
        fs::create_symlink("real.txt", target);
    }
    if (path != NewFile && path != DanglingLink)
        put(file, old);
    if (path == HardLink)
        fs::create_hard_link(file, dir / "other name.txt");
    const std::vector<std::string> before = path == NewFile ? std::vector<std::string>{"Readme.txt"}
        : path == DanglingLink ? std::vector<std::string>{"Readme.txt", "real.txt"}
                               : names(dir);
    const bool existed = path != NewFile && path != DanglingLink;

    const std::string what = std::string(kPathNames[path]) + ", step " + std::to_string(step) +
        " fails with " + std::to_string(error) + ", old " + std::to_string(old.size()) + " bytes, new " +
        std::to_string(now.size());
    files::safe::faults::failStep(step == 0xFFFF ? -1 : step, error);
    bool ok = true;
    std::string backup;
    std::string message;
    try {
        files::safe::replace(target.string(), now,
                             withBackupFolder ? files::safe::Options{backups.string()}
                                              : files::safe::Options{});
    } catch (const files::safe::Failure& f) {
        ok = false;
        backup = f.backup;
        message = f.what();
        FUZZ_CHECK(backup.empty() || f.stage == files::safe::Failure::Stage::Write, what + ": " + message);
    }
    files::safe::faults::failStep(-1, 0);

    const bool exists = fs::exists(file);
    const std::string is = exists ? contentOf(file) : std::string();
    std::vector<std::string> left = names(dir);
    std::vector<std::string> inBackups = names(backups);
    if (ok) {
        FUZZ_CHECK(exists && is == now, what + ": saved, but the file holds other bytes");
        if (path == HardLink)
            FUZZ_CHECK(contentOf(dir / "other name.txt") == now, what + ": the other name holds other bytes");
    } else if (backup.empty()) {
        FUZZ_CHECK(exists == existed && is == (existed ? old : std::string()),
                   what + ": failed (" + message + "), and the old content is gone");
    } else {
        FUZZ_CHECK(contentOf(backup) == old, what + ": the backup " + backup + " is not the old content");
        const fs::path b = backup;
        auto& list = b.parent_path() == dir ? left : inBackups;
        const auto at = std::find(list.begin(), list.end(), b.filename().string());
        FUZZ_CHECK(at != list.end(), what + ": the backup named is not there");
        list.erase(at);
    }
    if (path == SymbolicLink || path == DanglingLink)
        FUZZ_CHECK(fs::is_symlink(target), what + ": the link is no longer a link");
    // A new file that was not made: the names it would have had.
    if (path == DanglingLink && !exists)
        left.push_back("real.txt");
    if (path == NewFile && !exists)
        left.push_back("Readme.txt");
    std::sort(left.begin(), left.end());
    std::string leftText;
    for (const std::string& n : left)
        leftText += n + " ";
    FUZZ_CHECK(left == before, what + ": the folder holds " + leftText);
    FUZZ_CHECK(inBackups.empty(),
               what + ": the backup folder holds " + std::to_string(inBackups.size()) + " files");
    return 0;
}
