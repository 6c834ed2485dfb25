// The shared part of the safe replace (safefile.h); the systems' halves are
// safefile_posix.cpp and safefile_win.cpp.
#include "files/safefile.h"

#include <algorithm>
#include <cerrno>

namespace files::safe {
namespace {

// Builds what(): fixed sentences for NotRegular and InUse, the NoBackup sentence followed by the
// system's reason, and for every other reason the system's reason alone.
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

Failure tooManyBackups(std::vector<std::string> kept)
{
    // Sorted, so which names are listed does not depend on the order the folders were read in.
    std::sort(kept.begin(), kept.end());
    std::string names;
    for (std::size_t i = 0; i < kept.size() && i < kKeptBackups; ++i)
        names += (names.empty() ? "\"" : ", \"") + kept[i] + "\"";
    // Five backups with kKeptBackups 3: three quoted names, then " and 2 more beside them".
    if (kept.size() > kKeptBackups)
        names += " and " + std::to_string(kept.size() - kKeptBackups) + " more beside them";
    // A Create failure: the file is not touched.
    return Failure(Failure::Stage::Create, files::Reason::NoBackup, EEXIST,
                   "copies that earlier saves of this file left are still kept (" + names +
                       "); restore or remove them first");
}

}  // namespace files::safe
