// What the fuzz targets that work on real files share: a folder of their own
// for the whole run, under /dev/shm where there is one (flushes to disk cost
// nothing there), removed when the run ends; and whole-file reads and writes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzzscratch {

// The run's folder, made on the first call as bunzora-NAME-fuzz-XXXXXX (the
// name of later calls is not looked at).
inline const std::filesystem::path& folder(std::string_view name)
{
    namespace fs = std::filesystem;
    static const fs::path dir = [name] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string templ = (base / ("bunzora-" + std::string(name) + "-fuzz-XXXXXX")).string();
        if (!::mkdtemp(templ.data()))
            std::abort();
        return fs::path(templ);
    }();
    // Registered once dir is made, so it runs before dir is destroyed at
    // exit (the other way round it removed nothing, and every run left its
    // folder behind).
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    return dir;
}

inline std::string contentOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzzscratch
