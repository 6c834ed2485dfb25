// The Windows halves of the settings library: where the settings live
// (settings/location_win.cpp) and the settings folder's lock
// (settings/lock_win.cpp). Runs on Windows, and here under Wine.
#include "files/folders.h"
#include "files/utf16_win.h"
#include "settings/location.h"
#include "settings/lock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>

namespace {

// Gives the UTF-8 path of a folder under the temporary folder, named by name plus the process id.
// GetTempPathW's path ends in a backslash, so name is appended directly. CreateDirectoryW's result
// is ignored, so a folder left with the same name is used as it is.
std::string tempFolder(const char* name)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::string folder =
        files::win::toUtf8(std::wstring(temp, n)) + name + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(files::win::toWide(folder).c_str(), nullptr);
    return folder;
}

// Fixed absolute user folders with a Japanese user name, so the location functions never read the
// real environment.
settings::location::Environment environment()
{
    settings::location::Environment env;
    env.home = "C:\\Users\\テスト";
    env.appData = "C:\\Users\\テスト\\AppData\\Roaming";
    env.localAppData = "C:\\Users\\テスト\\AppData\\Local";
    return env;
}

// The test has just made this folder, so it can write there: settings, state and backups all go
// beside the program, and the ini is named after the exe.
TEST(SettingsLocation, BesideAProgramInAWritableFolder)
{
    const std::string folder = tempFolder("携帯版-");
    const std::string exe = folder + "\\bunzora.exe";
    EXPECT_EQ(settings::location::settingsFile(exe, environment()), folder + "\\bunzora.ini");
    EXPECT_EQ(settings::location::stateFolder(exe, environment()), folder);
    EXPECT_EQ(settings::location::backupFolder(exe, environment()), folder + "\\backups");
    RemoveDirectoryW(files::win::toWide(folder).c_str());
}

// A folder the program cannot write (here one that is not there; on Windows
// also Program Files): the user's roaming and local application data.
TEST(SettingsLocation, InTheUsersFoldersOtherwise)
{
    // This folder does not exist, so it cannot be written: the settings go under appData, and the
    // state and backups under localAppData.
    const std::string exe = "C:\\存在しない\\Bunzora\\bunzora.exe";
    EXPECT_EQ(settings::location::settingsFile(exe, environment()),
              "C:\\Users\\テスト\\AppData\\Roaming\\Bunzora\\bunzora.ini");
    EXPECT_EQ(settings::location::stateFolder(exe, environment()),
              "C:\\Users\\テスト\\AppData\\Local\\Bunzora");
    EXPECT_EQ(settings::location::backupFolder(exe, environment()),
              "C:\\Users\\テスト\\AppData\\Local\\Bunzora\\backups");

    // A relative appData and an empty localAppData are passed over; the expected paths match home
    // plus AppData\Roaming or AppData\Local.
    settings::location::Environment unset = environment();
    unset.appData = "relative\\path";
    unset.localAppData.clear();
    EXPECT_EQ(settings::location::settingsFile(exe, unset),
              "C:\\Users\\テスト\\AppData\\Roaming\\Bunzora\\bunzora.ini");
    EXPECT_EQ(settings::location::stateFolder(exe, unset), "C:\\Users\\テスト\\AppData\\Local\\Bunzora");
}

TEST(SettingsLocation, MakeFoldersMakesTheMissingOnes)
{
    const std::string folder = tempFolder("設定-");
    const std::string deep = folder + "\\Bunzora\\backups";
    // One call makes both missing levels; it returns true again at 334 when all of them already
    // exist.
    EXPECT_TRUE(files::makeFolders(deep));
    EXPECT_TRUE(GetFileAttributesW(files::win::toWide(deep).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(settings::location::writable(deep));
    EXPECT_TRUE(files::makeFolders(deep));  // already there
    // Deepest first, since RemoveDirectoryW removes only empty folders.
    RemoveDirectoryW(files::win::toWide(deep).c_str());
    RemoveDirectoryW(files::win::toWide(folder + "\\Bunzora").c_str());
    RemoveDirectoryW(files::win::toWide(folder).c_str());
}

// A second writer waits for the first, but only as long as it was told to.
TEST(SettingsLock, SecondWriterWaitsBoundedThenGetsTheLock)
{
    const std::string folder = tempFolder("ロック-");
    const std::string file = folder + "\\bunzora.ini";
    {
        settings::FolderLock first(file, std::chrono::milliseconds(1000));
        ASSERT_FALSE(first.busy());
        const auto start = std::chrono::steady_clock::now();
        // It is made while first still holds the lock, so it waits its full 200 ms and then
        // reports busy; 190 allows for timer rounding.
        settings::FolderLock second(file, std::chrono::milliseconds(200));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(second.busy());
        EXPECT_GE(waited, std::chrono::milliseconds(190));
        EXPECT_LT(waited, std::chrono::milliseconds(5000));
    }
    // The block's end destroyed first and second and freed the lock, so this one gets it.
    settings::FolderLock third(file, std::chrono::milliseconds(200));
    EXPECT_FALSE(third.busy());
}

}  // namespace
