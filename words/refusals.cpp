/*
 * Turns a core::Failure into the text its box shows. refusalText picks the opening sentence from
 * the failure's kind and appends refusalReason's words, which come from its reason or, for a
 * system reason, from the system's own text. leftoverBackupText and backupNames build the notice
 * about copies that earlier interrupted saves left, naming at most three. Every path is shown
 * through core::displayName.
 */
#include "words/refusals.h"

namespace words {
namespace {

using Kind = core::Failure::Kind;
using Reason = core::Failure::Reason;

}  // namespace

std::string refusalReason(const core::Failure& refusal)
{
    // Only for Missing and CannotOpen does NotRegular get the shorter sentence, without the pipe,
    // device or socket list.
    const bool opening = refusal.kind == Kind::Missing || refusal.kind == Kind::CannotOpen;
    switch (refusal.reason) {
    // System has no words here; it breaks out to the system's text at the end, as does any reason
    // no case matches.
    case Reason::System:
        break;
    case Reason::Missing:
        return "The file does not exist";
    case Reason::Folder:
        return "It is a folder";
    case Reason::NotRegular:
        if (opening)
            return "It is not a regular file";
        return "It is not a regular file (a pipe, a device or a socket)";
    case Reason::TooBig:
        return "The file is too big to be read into memory";
    case Reason::ReadOnly:
        return "The file is read-only";
    case Reason::NoBackup:
        return "The file was left unchanged, because no copy of its old content could be made before "
               "writing it in place: " +
            refusal.system;
    case Reason::InUse:
        return "The file is in use by another program, which does not let it be replaced; close it there "
               "and save again";
    }
    return refusal.system;
}

std::string leftoverBackupText(const std::string& path, const std::vector<std::string>& backups)
{
    // One backup gets a singular sentence naming it; any other count uses the plural form with
    // backupNames' list.
    if (backups.size() == 1)
        return "An earlier save of \"" + core::displayName(path) +
            "\" was cut short. A copy of the content the file had then is kept in \"" +
            core::displayName(backups[0]) + "\"";
    return std::to_string(backups.size()) + " earlier saves of \"" + core::displayName(path) +
        "\" were cut short. Copies of the content the file had then are kept in " + backupNames(backups);
}

std::string backupNames(const std::vector<std::string>& backups)
{
    constexpr std::size_t kNamed = 3;
    std::string names;
    for (std::size_t i = 0; i < backups.size() && i < kNamed; ++i)
        names += (i == 0 ? "\"" : ", \"") + core::displayName(backups[i]) + "\"";
    // With five backups the text is three quoted names and " and 2 more"; with none it is empty.
    if (backups.size() > kNamed)
        names += " and " + std::to_string(backups.size() - kNamed) + " more";
    return names;
}

std::string refusalText(const core::Failure& refusal)
{
    const std::string name = core::displayName(refusal.path);
    switch (refusal.kind) {
    case Kind::Missing:
    case Kind::CannotOpen:
        return "Cannot open file \"" + name + "\". " + refusalReason(refusal);
    case Kind::NoLine:
    case Kind::TooShort:
        // NoLine and TooShort both report only the failure's index.
        return "List index out of bounds (" + std::to_string(refusal.index) + ")";
    case Kind::NotSigned:
        return name + "\nはBunzoraで作成されたものではありません。";
    case Kind::CannotCreate:
        return "Cannot create file \"" + name + "\". " + refusalReason(refusal);
    case Kind::CannotWrite:
        break;
    }
    // Reached for CannotWrite and for any kind no case above returns.
    std::string text = "Write error on file \"" + name + "\". " + refusalReason(refusal);
    if (!refusal.backup.empty())
        text += ". Its old content is kept in \"" + core::displayName(refusal.backup) + "\"";
    return text;
}

}  // namespace words
