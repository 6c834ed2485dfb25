// The Windows half of os.h (os_posix.cpp is the POSIX half).
//
// Standard input, output and error are the raw handles, never the C
// runtime's text mode, so bytes into a pipe or a file go out unchanged (no
// CR added before LF). Into a console window, UTF-8 text goes through
// WriteConsoleW, which shows Japanese whatever the console's code page;
// bytes that are not UTF-8 (a Shift-JIS readme composed to the screen) go as
// they are, for the console to show in its own code page.
#ifdef _WIN32

#include "cli/os.h"
#include "files/files.h"
#include "files/utf16_win.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace cli::os {
namespace {

bool isConsole(HANDLE h)
{
    DWORD mode = 0;
    return GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

bool isUtf8(std::string_view bytes)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                               nullptr, 0) > 0;
}

void writeAll(DWORD which, std::string_view bytes)
{
    const HANDLE h = GetStdHandle(which);
    if (bytes.empty())
        return;
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        throw WriteError("There is no place to write to");
    if (isConsole(h) && bytes.size() < (1u << 30) && isUtf8(bytes)) {
        std::wstring text = files::win::toWide(bytes);
        std::wstring_view rest = text;
        while (!rest.empty()) {
            DWORD put = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16384));
            if (!WriteConsoleW(h, rest.data(), chunk, &put, nullptr) || put == 0)
                throw WriteError(files::win::systemMessage(GetLastError()));
            rest.remove_prefix(put);
        }
        return;
    }
    if (!files::writeAll(h, bytes))
        throw WriteError(files::win::systemMessage(GetLastError()));
}

}  // namespace

std::string executablePath()
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size())
        return {};
    path.resize(n);
    return files::win::toUtf8(path);
}

void prepare() { }

std::optional<std::uintmax_t> fileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(files::win::toWide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return std::nullopt;
    return (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::size_t readStandardInput(char* to, std::size_t n)
{
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return 0;
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 20));
    if (!ReadFile(h, to, want, &got, nullptr)) {
        // The writing end of a pipe closed: the end of the input.
        if (GetLastError() == ERROR_BROKEN_PIPE)
            return 0;
        throw ReadError(files::win::systemMessage(GetLastError()));
    }
    return got;
}

bool standardOutputIsTerminal()
{
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR &&
        GetConsoleMode(h, &mode);
}

void writeStandardOutput(std::string_view bytes)
{
    writeAll(STD_OUTPUT_HANDLE, bytes);
}

void writeStandardError(std::string_view bytes)
{
    writeAll(STD_ERROR_HANDLE, bytes);
}

}  // namespace cli::os

#endif  // _WIN32
