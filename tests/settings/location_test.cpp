// Where the settings file and the state folder go, from the program's folder
// and the environment. A program folder that does not exist stands for one
// the user cannot write (root may write anywhere else).
#include "location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    location::Environment env;
    const char* settings;
    const char* state;
};

const Case kInstalled[] = {
    {"xdg_set", {"/home/u", "/cfg", "/st"}, "/cfg/bunzora/bunzora.ini", "/st/bunzora"},
    {"xdg_unset", {"/home/u", "", ""}, "/home/u/.config/bunzora/bunzora.ini", "/home/u/.local/state/bunzora"},
    {"xdg_relative_ignored", {"/home/u", "cfg", "st"}, "/home/u/.config/bunzora/bunzora.ini",
     "/home/u/.local/state/bunzora"},
    {"trailing_slash", {"/home/u", "/cfg/", "/st//"}, "/cfg/bunzora/bunzora.ini", "/st/bunzora"},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class InstalledProgram : public testing::TestWithParam<Case> { };

TEST_P(InstalledProgram, UsesTheUsersFolders)
{
    const Case& c = GetParam();
    const std::string exe = "/nonexistent-bunzora-prefix/bin/bunzora";
    EXPECT_EQ(location::settingsFile(exe, c.env), c.settings);
    EXPECT_EQ(location::stateFolder(exe, c.env), c.state);
    EXPECT_EQ(location::backupFolder(exe, c.env), std::string(c.state) + "/backups");
}

INSTANTIATE_TEST_SUITE_P(Location, InstalledProgram, testing::ValuesIn(kInstalled),
                         [](const auto& info) { return info.param.name; });

class Folder : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("bunzora-location-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Folder, APortableProgramKeepsEverythingBesideIt)
{
    const location::Environment env{"/home/u", "/cfg", "/st"};
    const std::string exe = (dir / "bunzora").string();
    EXPECT_EQ(location::settingsFile(exe, env), exe + ".ini");
    EXPECT_EQ(location::stateFolder(exe, env), dir.string());
    EXPECT_EQ(location::backupFolder(exe, env), (dir / "backups").string());
}

TEST_F(Folder, MakesTheMissingFoldersForThisUserOnly)
{
    const fs::path deep = dir / "state" / "bunzora" / "backups";
    ASSERT_TRUE(location::makeFolders(deep.string()));
    for (const fs::path& f : {dir / "state", dir / "state" / "bunzora", deep}) {
        struct stat st { };
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << f;
    }
    // A folder already there is left as it is.
    fs::permissions(deep, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(location::makeFolders(deep.string()));
    EXPECT_EQ(fs::status(deep).permissions() & fs::perms::group_read, fs::perms::group_read);
    // A file in the way is reported.
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(location::makeFolders((dir / "file").string()));
    EXPECT_FALSE(location::makeFolders((dir / "file" / "sub").string()));
}

}  // namespace
