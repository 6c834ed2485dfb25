// The program's entry on Windows (main_posix.cpp is the POSIX one). The
// arguments arrive as UTF-16 (wmain) and go on as UTF-8, which is what every
// path and text inside bunzora-cli is; the Windows halves of the file layer
// turn paths back into UTF-16 for the system.
#ifdef _WIN32

#include "files/utf16_win.h"

#include <string>
#include <vector>

int bunzoraMain(int argc, char** argv);  // main.cpp

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        utf8.push_back(files::win::toUtf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& a : utf8)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return bunzoraMain(argc, pointers.data());
}

#endif  // _WIN32
