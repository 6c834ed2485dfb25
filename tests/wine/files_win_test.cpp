// The Windows halves of the document's file operations (core/document_win.cpp,
// settings/files_win.cpp, settings/safefile_win.cpp) on real files in a
// scratch folder with a Japanese name, and the words the windows give their
// refusals (platform/refusals.h). Runs on Windows, and here under Wine.
#include "core/document.h"
#include "files/safefile.h"
#include "files/utf16_win.h"
#include "words/refusals.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring wide(const std::string& utf8)
{
    return files::win::toWide(utf8);
}

// A fresh folder "保存テスト-<n>" under the system's temporary folder,
// removed with what is in it at the end.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(n, 0u);
        folder_ = files::win::toUtf8(std::wstring(temp, n)) + "保存テスト-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
        ASSERT_TRUE(CreateDirectoryW(wide(folder_).c_str(), nullptr));
    }
    void TearDown() override
    {
        for (const std::string& name : names()) {
            const std::wstring p = wide(folder_ + "\\" + name);
            SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(p.c_str());
        }
        RemoveDirectoryW(wide(folder_).c_str());
    }

    std::string path(const std::string& name) const { return folder_ + "\\" + name; }

    // The names in the folder, "." and ".." left out.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        WIN32_FIND_DATAW found;
        const HANDLE h = FindFirstFileW(wide(folder_ + "\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            return out;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                out.push_back(files::win::toUtf8(name));
        } while (FindNextFileW(h, &found));
        FindClose(h);
        return out;
    }

    static void write(const std::string& path, std::string_view bytes)
    {
        const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
        CloseHandle(h);
    }

    std::string folder_;
};

// Shift-JIS bytes with CR LF, as a readme holds them.
const std::string kOld = "\x83\x65\x83\x4C\x83\x58\x83\x67\r\nold\r\n";
const std::string kNew = std::string("\x90\xe0\x96\xbe\r\n", 6) + std::string(100000, 'n') + "\r\n";

TEST_F(FilesTest, NewFileWithJapaneseNameIsWrittenAndReadBack)
{
    core::saveFile(path("説明書.txt"), kNew);
    EXPECT_EQ(core::readWholeFile(path("説明書.txt")), kNew);
    EXPECT_EQ(names(), std::vector<std::string>{"説明書.txt"});
}

TEST_F(FilesTest, ReplaceKeepsTheAttributesAndLeavesNoTemporaryFile)
{
    write(path("Readme.txt"), kOld);
    ASSERT_TRUE(SetFileAttributesW(wide(path("Readme.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    core::saveFile(path("Readme.txt"), kNew);
    EXPECT_EQ(core::readWholeFile(path("Readme.txt")), kNew);
    const DWORD attributes = GetFileAttributesW(wide(path("Readme.txt")).c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
    EXPECT_EQ(names(), std::vector<std::string>{"Readme.txt"});
}

// ReplaceFileW takes full paths only under Wine; a relative name must work
// all the same.
TEST_F(FilesTest, RelativeNameIsReplaced)
{
    write(path("相対.txt"), kOld);
    wchar_t previous[MAX_PATH + 1];
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(folder_).c_str()));
    EXPECT_NO_THROW(core::saveFile("相対.txt", kNew));
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(core::readWholeFile(path("相対.txt")), kNew);
    EXPECT_EQ(names(), std::vector<std::string>{"相対.txt"});
}

TEST_F(FilesTest, ReadOnlyFileIsRefusedAndKept)
{
    write(path("読み取り専用.txt"), kOld);
    ASSERT_TRUE(SetFileAttributesW(wide(path("読み取り専用.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        core::saveFile(path("読み取り専用.txt"), kNew);
        FAIL() << "saved over a read-only file";
    } catch (const core::Failure& f) {
        EXPECT_EQ(f.kind, core::Failure::Kind::CannotCreate);
        EXPECT_EQ(words::refusalText(f),
                  "Cannot create file \"" + path("読み取り専用.txt") + "\". The file is read-only");
    }
    EXPECT_EQ(core::readWholeFile(path("読み取り専用.txt")), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"読み取り専用.txt"});
}

// An editor or a scanner that holds the file without delete sharing: the
// save fails before anything changed, says why, and leaves nothing behind.
TEST_F(FilesTest, FileHeldWithoutDeleteSharingIsKeptWhole)
{
    write(path("使用中.txt"), kOld);
    const HANDLE held = CreateFileW(wide(path("使用中.txt")).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        core::saveFile(path("使用中.txt"), kNew);
        ADD_FAILURE() << "replaced a file held without delete sharing";
    } catch (const core::Failure& f) {
        EXPECT_EQ(f.kind, core::Failure::Kind::CannotCreate);
        const std::string text = words::refusalText(f);
        EXPECT_NE(text.find("in use by another program"), std::string::npos) << text;
    }
    CloseHandle(held);
    EXPECT_EQ(core::readWholeFile(path("使用中.txt")), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"使用中.txt"});
}

// A replace would split the names; the file is written in place (after a
// whole copy that goes again once the write succeeded), so both names see
// the new content.
TEST_F(FilesTest, HardLinkKeepsBothNames)
{
    write(path("元.txt"), kOld);
    ASSERT_TRUE(CreateHardLinkW(wide(path("別名.txt")).c_str(), wide(path("元.txt")).c_str(), nullptr));
    core::saveFile(path("別名.txt"), kNew);
    EXPECT_EQ(core::readWholeFile(path("元.txt")), kNew);
    EXPECT_EQ(core::readWholeFile(path("別名.txt")), kNew);
    // A shorter text cuts the file at its new end.
    core::saveFile(path("元.txt"), kOld);
    EXPECT_EQ(core::readWholeFile(path("別名.txt")), kOld);
    EXPECT_EQ(names().size(), 2u);
}

// The copies that cut-short saves left beside a file are found and named by
// the next save of that file, not of another; at three, a save that must
// write in place (a hard link) is refused before anything changes, as on
// POSIX systems.
TEST_F(FilesTest, LeftoverBackupsAreNamedAndCappedPerFile)
{
    write(path("Readme.txt"), kOld);
    write(path("Readme.txt.0123456789abcdef.bak"), "older");
    write(path("Other.txt.0123456789abcdef.bak"), "another file's");
    write(path("Readme.txt.not-hex-digits!.bak"), "not a backup's name");
    EXPECT_EQ(core::saveFile(path("Readme.txt"), kNew),
              std::vector<std::string>{path("Readme.txt.0123456789abcdef.bak")});
    EXPECT_EQ(core::saveFile(path("Other.txt"), kNew),
              std::vector<std::string>{path("Other.txt.0123456789abcdef.bak")});

    ASSERT_TRUE(CreateHardLinkW(wide(path("別名.txt")).c_str(), wide(path("Readme.txt")).c_str(), nullptr));
    write(path("Readme.txt.1111111111111111.bak"), "older");
    write(path("Readme.txt.2222222222222222.bak"), "older");
    try {
        core::saveFile(path("Readme.txt"), kOld);
        ADD_FAILURE() << "saved in place with three copies kept";
    } catch (const core::Failure& f) {
        EXPECT_EQ(f.reason, files::Reason::NoBackup);
        EXPECT_NE(f.system.find(path("Readme.txt.0123456789abcdef.bak")), std::string::npos) << f.system;
    }
    EXPECT_EQ(core::readWholeFile(path("Readme.txt")), kNew);
}

TEST_F(FilesTest, OpenRefusalsNameTheFile)
{
    struct Case {
        std::string path;
        core::Failure::Kind kind;
        std::string why;
    };
    ASSERT_TRUE(CreateDirectoryW(wide(path("フォルダ")).c_str(), nullptr));
    const Case cases[] = {
        {path("ない.txt"), core::Failure::Kind::Missing, "The file does not exist"},
        {path("ないフォルダ\\ない.txt"), core::Failure::Kind::Missing, "The file does not exist"},
        {path("フォルダ"), core::Failure::Kind::CannotOpen, "It is a folder"},
    };
    for (const Case& c : cases) {
        try {
            core::readWholeFile(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const core::Failure& f) {
            EXPECT_EQ(f.kind, c.kind) << c.path;
            EXPECT_EQ(words::refusalText(f), "Cannot open file \"" + c.path + "\". " + c.why);
        }
    }
    RemoveDirectoryW(wide(path("フォルダ")).c_str());
}

TEST_F(FilesTest, FolderIsRefusedAsSaveTarget)
{
    ASSERT_TRUE(CreateDirectoryW(wide(path("フォルダ")).c_str(), nullptr));
    EXPECT_THROW(core::saveFile(path("フォルダ"), kNew), core::Failure);
    RemoveDirectoryW(wide(path("フォルダ")).c_str());
}

}  // namespace
