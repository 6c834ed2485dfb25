// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then keeps the input as a crash), and hex dumps for messages.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzcheck {

inline std::string hex(std::string_view s, std::size_t max = 200)
{
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < s.size() && i < max; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(s[i]));
        out += buf;
    }
    if (s.size() > max)
        out += "...";
    return out;
}

[[noreturn]] inline void fail(const char* file, int line, const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Splits s at every occurrence of sep.
inline std::vector<std::string_view> split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// True when every line break of s is a CR LF pair.
inline bool onlyCrLfBreaks(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 == s.size() || s[i + 1] != '\n')
                return false;
            ++i;
        } else if (s[i] == '\n') {
            return false;
        }
    }
    return true;
}

}  // namespace fuzzcheck

#define FUZZ_CHECK(cond, detail)                                                                             \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::fuzzcheck::fail(__FILE__, __LINE__, #cond, (detail));                                          \
    } while (0)
