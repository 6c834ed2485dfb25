// The shared part of the safe replace (safefile.h); the systems' halves are
// safefile_posix.cpp and safefile_win.cpp.
#include "files/safefile.h"

namespace files::safe {
namespace {

std::string describe(files::Reason reason, const std::string& system)
{
    switch (reason) {
    case files::Reason::NotRegular:
        return kNotRegular;
    case files::Reason::NoBackup:
        return std::string(kNoBackup) + ": " + system;
    case files::Reason::InUse:
        return kInUse;
    default:
        return system;
    }
}

}  // namespace

Failure::Failure(Stage stage, files::Reason reason, int error, std::string system, std::string backup)
    : std::runtime_error(describe(reason, system)), stage(stage), reason(reason), error(error),
      system(std::move(system)), backup(std::move(backup))
{ }

}  // namespace files::safe
