// The shared part of the file layer (files.h); the systems' calls are in
// files_posix.cpp and files_win.cpp.
#include "files/files.h"

#include <cerrno>
#include <new>

namespace files {
namespace {

const char* nameOf(Reason reason)
{
    switch (reason) {
    case Reason::System:
        break;
    case Reason::Missing:
        return "missing";
    case Reason::Folder:
        return "a folder";
    case Reason::NotRegular:
        return "not a regular file";
    case Reason::TooBig:
        return "too big to be read into memory";
    case Reason::ReadOnly:
        return "read-only";
    case Reason::NoBackup:
        return "no copy of the old content";
    case Reason::InUse:
        return "in use";
    }
    return "the system refused";
}

}  // namespace

// what() is for a log or a debugger; the front ends word a refusal from
// its fields.
Failure::Failure(Reason reason, int error, std::string system)
    : std::runtime_error(system.empty() ? nameOf(reason) : system), reason(reason), error(error),
      system(std::move(system))
{ }

std::string readRest(InputFile& file)
{
    try {
        return readAll([&](char* to, std::size_t n) { return file.read(to, n); }, file.size());
    } catch (const std::bad_alloc&) {
        throw Failure(Reason::TooBig, ENOMEM);
    } catch (const std::length_error&) {
        throw Failure(Reason::TooBig, ENOMEM);
    }
}

std::string readWhole(const std::string& path)
{
    InputFile file(path);
    return readRest(file);
}

}  // namespace files
