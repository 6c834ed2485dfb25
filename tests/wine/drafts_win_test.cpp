// The drafts on Windows (drafts/draft_win.cpp over the file layer's Windows
// halves): saved, listed newest first, pruned to the last five sessions, in
// a folder with a Japanese name. Runs on Windows, and here under Wine.
#include "drafts/draft.h"
#include "files/utf16_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A fresh folder "下書き-<n>" under the system's temporary folder; what the
// test made in it goes at the end.
class DraftsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(n, 0u);
        top_ = files::win::toUtf8(std::wstring(temp, n)) + "下書き-" + std::to_string(GetCurrentProcessId()) +
            "-" + std::to_string(GetTickCount64());
        folder_ = top_ + "\\drafts";
    }
    void TearDown() override
    {
        WIN32_FIND_DATAW found;
        const HANDLE h = FindFirstFileW(files::win::toWide(folder_ + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do
                DeleteFileW(files::win::toWide(folder_ + "\\" + files::win::toUtf8(found.cFileName)).c_str());
            while (FindNextFileW(h, &found));
            FindClose(h);
        }
        RemoveDirectoryW(files::win::toWide(folder_).c_str());
        RemoveDirectoryW(files::win::toWide(top_).c_str());
    }

    std::string top_;
    std::string folder_;
};

drafts::Draft numbered(int n)
{
    drafts::Draft d;
    d.savedAt = 1765720000 + n;
    d.fields[0] = "session " + std::to_string(n);
    d.explanation = "\x90\xe0\x96\xbe\r\n";  // Shift-JIS bytes, CR LF
    return d;
}

TEST_F(DraftsTest, SavedListedAndPrunedToTheLastFive)
{
    for (int n = 1; n <= 7; ++n) {
        drafts::Store store(folder_, drafts::sessionFileName(1765720000 + n, 100 + n));
        ASSERT_TRUE(store.save(numbered(n))) << n;
        Sleep(20);  // distinct modification times
    }
    drafts::Store reader(folder_, "reader.draft");
    const std::vector<drafts::Entry> entries = reader.list();
    ASSERT_EQ(entries.size(), 5u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].draft, numbered(7 - int(i)));
        EXPECT_EQ(entries[i].path,
                  folder_ + "\\" + drafts::sessionFileName(1765720000 + 7 - int(i), 107 - int(i)));
    }
    EXPECT_FALSE(drafts::readFile(folder_ + "\\" + drafts::sessionFileName(1765720001, 101)));
}

TEST_F(DraftsTest, ASecondSaveReplacesTheFirstWhole)
{
    drafts::Writer writer(std::make_unique<drafts::Store>(folder_, "s.draft"));
    for (int n = 0; n < 20; ++n)
        writer.submit(numbered(n));
    EXPECT_TRUE(writer.wait());
    const std::optional<std::string> bytes = drafts::readFile(folder_ + "\\s.draft");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(drafts::parse(*bytes), numbered(19));
    EXPECT_EQ(writer.store().list().size(), 1u);
}

}  // namespace
