// The document's calls to the system on POSIX systems (document_win.cpp is
// the Windows half): the checks before a save, and today's date.
#include "core/document.h"

#include "files/safefile.h"

#include <ctime>

#include <sys/stat.h>

namespace core {

std::optional<files::Reason> refusalBeforeSave(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return files::Reason::Folder;
    if (!S_ISREG(st.st_mode))
        return files::Reason::NotRegular;
    if (files::safe::isReadOnly(path, st))
        return files::Reason::ReadOnly;
    return std::nullopt;
}

std::string todayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return dateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace core
