// The bytes this process has read through read() and its kin so far
// (Linux's /proc/self/io; 0 where there is none), for tests that check a
// file was refused before it was read.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

inline std::uint64_t bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}
