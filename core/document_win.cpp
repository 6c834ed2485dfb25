// The document's calls to the system on Windows (document_posix.cpp is the
// POSIX half): today's date.
#ifdef _WIN32

#include "core/document.h"

#include <windows.h>

namespace core {

std::string todayText()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return dateText(local.wYear, local.wMonth, local.wDay);
}

}  // namespace core

#endif  // _WIN32
