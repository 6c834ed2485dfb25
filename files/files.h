// The file layer: reading a whole file with the open command's checks, and
// writing every byte of a buffer to an open file. The readme files, the
// settings file and the drafts are all read through InputFile and written
// through writeAll (the safe replace of safefile.h writes with it). Plain
// C++; files_posix.cpp and files_win.cpp are the two systems' halves.
//
// A refusal is data (Failure): what is wrong with the file, and the system's
// own reason where the system gave one. Each front end words it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <ctime>
#include <sys/types.h>

struct stat;

namespace files {

// Why a file cannot be read or written.
enum class Reason {
    System,      // the system refused: Failure::system holds its own words for why
    Missing,     // nothing by that name, or a folder on the way is missing
    Folder,      // it is a folder
    NotRegular,  // a pipe, a device, a socket: anything but a regular file
    TooBig,      // it is too big to be read into memory
    ReadOnly,    // a save: the file counts as read-only
    NoBackup,    // a save in place: no copy of the old content could be made; system says why not
    InUse,       // a save (Windows): another program holds the file and does not let it be replaced
};

class Failure : public std::runtime_error {
public:
    Failure(Reason reason, int error, std::string system = {});
    Reason reason;
    int error;           // the errno value of what happened (ENOENT for Missing, EISDIR for Folder...)
    std::string system;  // the system's own words for it (strerror, FormatMessage), or empty
};

// What a file is at one moment, as far as telling whether it has changed
// since: which file, its size and its times.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
            modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
            changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};
Stamp stampOf(const struct stat& st);
Stamp stampOf(void* handle);  // Windows: an open HANDLE

// A regular file open for reading, a piece at a time. Opening checks, in
// this order: a name that leads nowhere (Missing), the system's refusal to
// look (a symbolic link that loops, a folder that cannot be searched: System
// with its reason), a folder (Folder), anything but a regular file
// (NotRegular), then the system's refusal to open it (no read right: System).
// Paths are the system's bytes (UTF-8 on Windows). Others may go on reading,
// writing and renaming the file meanwhile.
class InputFile {
public:
    // Throws Failure as above.
    explicit InputFile(const std::string& path);
    // A file the caller has open and keeps (a HANDLE on Windows, a file
    // descriptor elsewhere), read from where it stands; size is its size.
    struct Borrowed {
        std::intptr_t handle;
        std::uint64_t size;
    };
    explicit InputFile(Borrowed file) : handle_(file.handle), owned_(false), size_(file.size) { }
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the system gave when the file was opened (it may change).
    std::uint64_t size() const { return size_; }
    // The file as it was opened.
    const Stamp& stamp() const { return stamp_; }
    // Reads at most n bytes into to; 0 at the end of the file. Throws
    // Failure (System) with the system's reason.
    std::size_t read(char* to, std::size_t n);

private:
    std::intptr_t handle_ = -1;  // a file descriptor, or a HANDLE on Windows
    bool owned_ = true;          // closed with this
    std::uint64_t size_ = 0;
    Stamp stamp_;
};

// Every byte a source gives, the one loop of every whole read: read(to, n)
// puts at most n bytes at to and returns how many, 0 at the end. The bytes go
// into room for expected bytes at once (a file's size), then, should the
// source give more (a file that grew, a pipe), in pieces that the string's
// own growth takes. What read throws goes through, and so does
// std::bad_alloc.
template <class Read>
std::string readAll(Read&& read, std::uint64_t expected)
{
    std::string bytes;
    if (expected > bytes.max_size())
        throw std::bad_alloc();
    bytes.resize(static_cast<std::size_t>(expected));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = read(bytes.data() + done, bytes.size() - done);
        if (n == 0) {
            bytes.resize(done);
            return bytes;
        }
        done += n;
    }
    char more[16384];
    while (const std::size_t n = read(more, sizeof more))
        bytes.append(more, n);
    return bytes;
}

// Every byte of the file that is left to read (readAll). Throws Failure:
// TooBig when it does not fit in memory, System for a read error.
std::string readRest(InputFile& file);

// Every byte of a regular file: InputFile, then readRest.
std::string readWhole(const std::string& path);

// Writes all of data to an open file: at offset, or at the file's position
// when offset is -1, in pieces of at most 64 KiB so that a kill or a full
// disk stops it between two of them. step, when given, is asked before each
// piece and may refuse it (the safe replace's fault injection). False with
// the system's error set (errno; GetLastError on Windows) when a write
// fails; a write that takes nothing counts as a full disk.
bool writeAll(int fd, std::string_view data, std::int64_t offset = -1, bool (*step)() = nullptr);  // POSIX
bool writeAll(void* handle, std::string_view data, std::int64_t offset = -1,
              bool (*step)() = nullptr);  // Windows: a HANDLE

}  // namespace files
