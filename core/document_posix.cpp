// The document's calls to the system on POSIX systems (document_win.cpp is
// the Windows half): today's date.
#include "core/document.h"

#include <ctime>

namespace core {

std::string todayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return dateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace core
