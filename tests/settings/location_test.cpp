// Where the settings file and the state folder go, from the program's folder
// and the environment. A program folder that does not exist stands for one
// the user cannot write (root may write anywhere else).
#include "files/folders.h"
#include "settings/location.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    settings::location::Environment env;
    const char* settings;
    const char* state;
};

const Case kInstalled[] = {
    {"xdg_set", {"/home/u", "/cfg", "/st"}, "/cfg/bunzora/bunzora.ini", "/st/bunzora"},
    {"xdg_unset", {"/home/u", "", ""}, "/home/u/.config/bunzora/bunzora.ini", "/home/u/.local/state/bunzora"},
    {"xdg_relative_ignored",
     {"/home/u", "cfg", "st"},
     "/home/u/.config/bunzora/bunzora.ini",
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
    EXPECT_EQ(settings::location::settingsFile(exe, c.env), c.settings);
    EXPECT_EQ(settings::location::stateFolder(exe, c.env), c.state);
    EXPECT_EQ(settings::location::backupFolder(exe, c.env), std::string(c.state) + "/backups");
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
    const settings::location::Environment env{"/home/u", "/cfg", "/st"};
    const std::string exe = (dir / "bunzora").string();
    EXPECT_EQ(settings::location::settingsFile(exe, env), exe + ".ini");
    EXPECT_EQ(settings::location::stateFolder(exe, env), dir.string());
    EXPECT_EQ(settings::location::backupFolder(exe, env), (dir / "backups").string());
}

// The system layout (the guide in <prefix>/share/bunzora/) and the
// installer's mark make a copy an installed one, whoever can write its folder.
TEST_F(Folder, AnInstalledCopyUsesTheUsersFoldersThoughItsFolderCanBeWritten)
{
    const settings::location::Environment env{"/home/u", "/cfg", "/st"};
    fs::create_directories(dir / "prefix" / "bin");
    fs::create_directories(dir / "prefix" / "share" / "bunzora");
    std::ofstream(dir / "prefix" / "share" / "bunzora" / "guide.html") << "guide";
    const std::string packaged = (dir / "prefix" / "bin" / "bunzora").string();
    EXPECT_EQ(settings::location::settingsFile(packaged, env), "/cfg/bunzora/bunzora.ini");
    EXPECT_EQ(settings::location::stateFolder(packaged, env), "/st/bunzora");

    fs::create_directories(dir / "app");
    std::ofstream(dir / "app" / "guide.html") << "guide";
    const std::string portable = (dir / "app" / "bunzora").string();
    EXPECT_EQ(settings::location::stateFolder(portable, env), (dir / "app").string());
    std::ofstream(dir / "app" / "installed") << "";
    std::ofstream(dir / "app" / "bunzora.ini") << "";
    EXPECT_EQ(settings::location::settingsFile(portable, env), "/cfg/bunzora/bunzora.ini");
    EXPECT_EQ(settings::location::stateFolder(portable, env), "/st/bunzora");
}

// A portable copy in a folder others can write (a shared folder, mode 1777)
// is not the user's own: another user could plant its settings file (and
// fill the extraction method with a command) or take the drafts folder's
// name first. It keeps its settings and state in the user's own folders,
// and another user's settings file beside it is neither read nor written.
// Checked as an unprivileged user, for whom the folder is writable.
TEST_F(Folder, APortableCopyInAFolderOthersCanWriteUsesTheUsersFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    ::chmod(dir.c_str(), 0755);
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    const std::string exe = (shared / "bunzora").string();
    std::ofstream(exe + ".ini") << "[syoki]\r\nkaitou=planted\r\n";
    ASSERT_EQ(::chown((exe + ".ini").c_str(), 4321, 4321), 0);
    ::chmod((exe + ".ini").c_str(), 0666);
    for (const mode_t mode : {01777, 0777}) {
        ::chmod(shared.c_str(), mode);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                _exit(90);
            const settings::location::Environment env{"/home/u", "/cfg", "/st"};
            _exit(settings::location::settingsFile(exe, env) == "/cfg/bunzora/bunzora.ini" &&
                          settings::location::stateFolder(exe, env) == "/st/bunzora"
                      ? 0
                      : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "folder mode " << std::oct << mode;
    }
    // The same copy in a folder of the user's own keeps everything beside it.
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    ::chmod(shared.c_str(), 0755);
    ::unlink((exe + ".ini").c_str());
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(90);
        const settings::location::Environment env{"/home/u", "/cfg", "/st"};
        _exit(settings::location::settingsFile(exe, env) == exe + ".ini" &&
                      settings::location::stateFolder(exe, env) == shared.string()
                  ? 0
                  : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Root can write every folder: only a program folder root owns is its
// portable copy; else root's own folders.
TEST_F(Folder, RootKeepsNothingInAnotherUsersProgramFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the rule for root";
    const settings::location::Environment env{"/root", "/cfg", "/st"};
    const std::string exe = (dir / "bunzora").string();
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(settings::location::stateFolder(exe, env), dir.string());
    ::chmod(dir.c_str(), 0755);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_EQ(settings::location::stateFolder(exe, env), "/st/bunzora");
    EXPECT_EQ(settings::location::settingsFile(exe, env), "/cfg/bunzora/bunzora.ini");
    // Root's own settings file beside another's program is not taken either.
    std::ofstream(exe + ".ini") << "";
    EXPECT_EQ(settings::location::settingsFile(exe, env), "/cfg/bunzora/bunzora.ini");
}

// A state, drafts, backups or config folder that belongs to another user or
// that others can write is refused (EPERM), and nothing is made in it.
TEST_F(Folder, AFolderOthersCanTouchIsRefused)
{
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    errno = 0;
    EXPECT_FALSE(files::makeFolders(shared.string()));
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(files::notPrivateReason(shared.string()).find(shared.string()), std::string::npos);
    ::chmod(shared.c_str(), 01777);
    EXPECT_FALSE(files::makeFolders(shared.string()));
    // A folder made inside it is this user's own, 0700: that is fine.
    EXPECT_TRUE(files::makeFolders((shared / "mine").string()));
    if (::geteuid() == 0) {
        const fs::path theirs = dir / "theirs";
        fs::create_directory(theirs);
        ::chmod(theirs.c_str(), 0700);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(files::makeFolders(theirs.string()));
        EXPECT_EQ(errno, EPERM);
    }
}

TEST_F(Folder, MakesTheMissingFoldersForThisUserOnly)
{
    const fs::path deep = dir / "state" / "bunzora" / "backups";
    ASSERT_TRUE(files::makeFolders(deep.string()));
    for (const fs::path& f : {dir / "state", dir / "state" / "bunzora", deep}) {
        struct stat st { };
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << f;
    }
    // A folder already there is left as it is.
    fs::permissions(deep, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(files::makeFolders(deep.string()));
    EXPECT_EQ(fs::status(deep).permissions() & fs::perms::group_read, fs::perms::group_read);
    // A file in the way is reported.
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(files::makeFolders((dir / "file").string()));
    EXPECT_FALSE(files::makeFolders((dir / "file" / "sub").string()));
}

}  // namespace
