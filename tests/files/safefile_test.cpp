// The safe whole-file replace, over real files in a temporary folder. Each
// save runs in a child process, so that it can run as an unprivileged user
// (root may write anywhere), under a file-size limit (a full disk, for root
// too) or with a step of the save made to fail; the child sends back how the
// save ended and the test looks at what is on disk.
#include "files/safefile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The user unprivileged saves run as, and another user who owns files they
// may only write.
constexpr uid_t kChildUser = 65534;
constexpr uid_t kOtherUser = 4321;

std::string contentOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct stat statOf(const fs::path& p)
{
    struct stat st { };
    ::lstat(p.c_str(), &st);
    return st;
}

// The names in a folder, hidden ones included, sorted; empty when it is missing.
std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string attribute(const fs::path& p, const char* name)
{
    char value[512];
    const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

// An access ACL as the attribute system.posix_acl_access holds it: owner rw,
// the named user rw, group r, mask rw, others r.
std::string aclGranting(uid_t user)
{
    std::string blob;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            blob += static_cast<char>(v >> (8 * i));
    };
    auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        blob += static_cast<char>(tag);
        blob += static_cast<char>(tag >> 8);
        blob += static_cast<char>(perm);
        blob += static_cast<char>(perm >> 8);
        put32(id);
    };
    put32(2);
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 6, user);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 6, 0xFFFFFFFF);
    entry(0x20, 4, 0xFFFFFFFF);
    return blob;
}

// How a save ended.
struct Outcome {
    bool ok = false;
    files::safe::Failure::Stage stage = files::safe::Failure::Stage::Create;
    int error = 0;
    std::string backup;
    std::string what;
    long steps = 0;                      // the steps the save took
    std::vector<std::string> leftovers;  // the backups of earlier saves it found
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << (o.ok ? "saved"
                       : "failed: " + o.what + (o.backup.empty() ? "" : " [backup " + o.backup + "]"));
}

struct Run {
    bool unprivileged = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    long failStep = -1;  // the step made to fail, with failError
    int failError = EIO;
    bool failOnward = false;  // every step after failStep fails too
};

// Saves data to path in a child process as run says.
Outcome save(const fs::path& path, const std::string& data, const files::safe::Options& options,
             const Run& run = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (run.unprivileged &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kChildUser) != 0 || ::setuid(kChildUser) != 0))
            _exit(90);
        if (run.fileSizeLimit != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit lim{run.fileSizeLimit, run.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
                _exit(91);
        }
        files::safe::faults::failStep(run.failStep, run.failError, run.failOnward);
        std::vector<std::string> found;
        files::safe::Options withLeftovers = options;
        withLeftovers.leftovers = &found;
        std::string report;
        try {
            files::safe::replace(path.string(), data, withLeftovers);
            report = "1";
        } catch (const files::safe::Failure& f) {
            report = std::string("0") + (f.stage == files::safe::Failure::Stage::Write ? "W" : "C") +
                std::to_string(f.error) + '\n' + f.backup + '\n' + f.what();
        }
        std::string left;
        for (const std::string& f : found)
            left += f + '\t';
        report = std::to_string(files::safe::faults::stepsTaken()) + '\n' + left + '\n' + report;
        (void)!::write(pipeFds[1], report.data(), report.size());
        _exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
        o.what = "the child ended with status " + std::to_string(status);
        return o;
    }
    const std::size_t stepsEnd = report.find('\n');
    o.steps = std::stol(report.substr(0, stepsEnd));
    report.erase(0, stepsEnd + 1);
    const std::size_t leftEnd = report.find('\n');
    for (std::size_t at = 0, tab; (tab = report.find('\t', at)) < leftEnd; at = tab + 1)
        o.leftovers.push_back(report.substr(at, tab - at));
    report.erase(0, leftEnd + 1);
    o.ok = report == "1";
    if (!o.ok) {
        o.stage = report[1] == 'W' ? files::safe::Failure::Stage::Write : files::safe::Failure::Stage::Create;
        const std::size_t a = report.find('\n'), b = report.find('\n', a + 1);
        o.error = std::stoi(report.substr(2, a - 2));
        o.backup = report.substr(a + 1, b - a - 1);
        o.what = report.substr(b + 1);
    }
    return o;
}

bool root()
{
    return ::geteuid() == 0;
}

class SafeFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "safefile_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        top = tmpl;
        // An unprivileged child may use the folders of the test.
        ::chmod(top.c_str(), 0777);
        dir = top / "files";
        fs::create_directory(dir);
        ::chmod(dir.c_str(), 0777);
        state = top / "state";
        backups = state / "bunzora" / "backups";
        target = dir / "Readme.txt";
    }
    void TearDown() override
    {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(top, ec))
            ::chmod(e.path().c_str(), 0700);
        fs::remove_all(top, ec);
    }
    files::safe::Options withBackups() const { return {backups.string()}; }

    fs::path top, dir, state, backups, target;
};

const std::string kOld = "the old readme, kept whole\r\n";
const std::string kNew = "the new readme\r\n\x93\xfa\x96\x7b\x8c\xea\r\n";

// ------------------------------------------------------------- the save's paths

// Every way a save can go, each ending with the new content in the file, what
// the file is kept, and nothing left beside it or in the backup folder.
struct PathCase {
    const char* name;
    const char* setup;  // what is at the target before the save
    bool unprivileged;
    bool inPlace;  // the file keeps its inode (written in place)
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

const PathCase kPaths[] = {
    {"new_file", "none", false, false},
    {"over_a_file", "file", false, false},
    {"symbolic_link", "link", false, false},
    {"dangling_symbolic_link", "dangling", false, false},
    {"mode_attributes_and_acl", "attributes", false, false},
    {"hard_link", "hard link", false, true},
    {"hard_link_unprivileged_owner", "hard link", true, true},
    {"read_only_folder", "read-only folder", true, true},
    {"other_users_writable_file", "other user", true, true},
    {"sticky_folder", "sticky", true, true},
};

class SavePath : public SafeFile, public testing::WithParamInterface<PathCase> { };

TEST_P(SavePath, WritesTheNewContentAndKeepsWhatTheFileIs)
{
    const PathCase& c = GetParam();
    const std::string setup = c.setup;
    if ((c.unprivileged || setup == "other user") && !root())
        GTEST_SKIP() << "needs root to act as other users";
    fs::path folder = dir;
    if (setup == "read-only folder" || setup == "sticky") {
        folder = dir / "sub";
        fs::create_directory(folder);
        target = folder / "Readme.txt";
    }
    fs::path file = target;  // the file that holds the content
    if (setup == "link" || setup == "dangling") {
        file = folder / "real.txt";
        fs::create_symlink("real.txt", target);
    }
    if (setup != "none" && setup != "dangling")
        put(file, kOld);
    if (setup == "attributes") {
        ::chmod(file.c_str(), 0640);
        if (::setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0)
            GTEST_SKIP() << "this file system keeps no user attributes";
        const std::string acl = aclGranting(kOtherUser);
        ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    }
    if (setup == "hard link") {
        ASSERT_EQ(::link(file.c_str(), (folder / "other name.txt").c_str()), 0);
    }
    if (setup == "hard link" && c.unprivileged) {
        ASSERT_EQ(::chown(file.c_str(), kChildUser, kChildUser), 0);
    }
    if (setup == "other user" || setup == "sticky" || setup == "read-only folder") {
        ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    }
    if (setup == "read-only folder") {
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
    if (setup == "sticky") {
        ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    }
    const struct stat before = statOf(file);
    const std::string aclBefore = attribute(file, "system.posix_acl_access");
    std::vector<std::string> expected = listing(folder);
    if (setup == "none")
        expected = {"Readme.txt"};
    if (setup == "dangling")
        expected = {"Readme.txt", "real.txt"};

    const Outcome o = save(target, kNew, withBackups(), {c.unprivileged});
    ASSERT_TRUE(o.ok) << o;
    EXPECT_EQ(contentOf(target), kNew);
    EXPECT_EQ(listing(folder), expected);
    EXPECT_EQ(listing(backups), std::vector<std::string>{});
    if (setup == "link" || setup == "dangling") {
        EXPECT_TRUE(fs::is_symlink(target));
    }
    if (setup == "hard link") {
        EXPECT_EQ(contentOf(folder / "other name.txt"), kNew);
    }
    if (setup == "none" || setup == "dangling")
        return;
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (setup == "attributes") {
        EXPECT_EQ(attribute(file, "user.note"), "kept");
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), aclBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(SafeFile, SavePath, testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// The backup of a write in place goes into the backup folder when the file's
// own folder takes no new file; the folders on the way are made for this
// user only. A failure that cannot even put the old content back (every step
// fails from there on) names it, it holds the old content whole and is for
// this user only, and the file has its old length back.
TEST_F(SafeFile, ABackupInTheBackupFolderIsMadeForThisUserAndNamedOnFailure)
{
    if (!root())
        GTEST_SKIP() << "needs root to act as another user";
    const fs::path folder = dir / "sub";
    fs::create_directory(folder);
    target = folder / "Readme.txt";
    put(target, kOld);
    ::chmod(target.c_str(), 0666);
    ::chmod(folder.c_str(), 0755);
    ::chmod(state.parent_path().c_str(), 0777);

    // The write fails once the backup is made and the first byte changed.
    const Outcome probe = save(target, kNew, withBackups(), {true});
    ASSERT_TRUE(probe.ok) << probe;
    put(target, kOld);
    Outcome o;
    for (long n = 0; n < probe.steps && (o.ok || o.backup.empty()); ++n) {
        put(target, kOld);
        o = save(target, kNew, withBackups(), {true, RLIM_INFINITY, n, EIO, true});
    }
    ASSERT_FALSE(o.backup.empty()) << "no step failed after the backup was made";
    EXPECT_EQ(fs::file_size(target), kOld.size());
    EXPECT_EQ(statOf(o.backup).st_mode & 07777, 0600u);
    EXPECT_EQ(o.stage, files::safe::Failure::Stage::Write);
    EXPECT_EQ(fs::path(o.backup).parent_path(), backups);
    EXPECT_EQ(contentOf(o.backup), kOld);
    EXPECT_TRUE(fs::path(o.backup).filename().string().starts_with("Readme.txt."));
    EXPECT_TRUE(o.backup.ends_with(".bak"));
    for (const fs::path& f : {state, state / "bunzora", backups}) {
        EXPECT_EQ(statOf(f).st_mode & 07777, 0700u) << f;
        EXPECT_EQ(statOf(f).st_uid, kChildUser) << f;
    }
    EXPECT_EQ(listing(backups), std::vector<std::string>{fs::path(o.backup).filename().string()});
}

// A link another user planted in a sticky folder that everyone can write
// (/tmp) is not followed, as the kernel's rule for protected links would
// not follow it: the save is refused and the file it names is untouched.
// This user's own link there is followed; with ownLinksOnly (the settings
// file) only this user's own links are followed anywhere.
TEST_F(SafeFile, ALinkOfAnotherUserIsFollowedOnlyWhereItIsSafe)
{
    if (!root())
        GTEST_SKIP() << "needs root to act as another user";
    const fs::path victim = top / "victim.txt";
    put(victim, kOld);
    const fs::path shared = top / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path planted = shared / "Readme.txt";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), kChildUser, kChildUser), 0);
    try {
        files::safe::replace(planted.string(), kNew);
        ADD_FAILURE() << "the planted link was followed";
    } catch (const files::safe::Failure& f) {
        EXPECT_EQ(f.error, EACCES);
    }
    EXPECT_EQ(contentOf(victim), kOld);
    EXPECT_TRUE(fs::is_symlink(planted));

    // Another user's link in a folder that is not shared, or this user's own
    // link in the shared one: followed, unless only own links may be.
    const fs::path mine = shared / "mine.txt";
    fs::create_symlink(victim, mine);
    files::safe::replace(mine.string(), kNew);
    EXPECT_EQ(contentOf(victim), kNew);
    const fs::path privateLink = dir / "link.txt";
    ::chmod(dir.c_str(), 0755);
    fs::create_symlink(victim, privateLink);
    ASSERT_EQ(::lchown(privateLink.c_str(), kChildUser, kChildUser), 0);
    EXPECT_EQ(files::safe::resolveTarget(privateLink.string()), victim.string());
    files::safe::Options own;
    own.ownLinksOnly = true;
    EXPECT_THROW(files::safe::replace(privateLink.string(), kOld, own), files::safe::Failure);
    EXPECT_EQ(contentOf(victim), kNew);
}

// A backup that an earlier save of the same file left (a save killed while
// it wrote in place) is found and named by the next save; other files' are
// not, nor a copy in the backup folder that names no file (the backup
// folder's backups carry their file's path, see the next test). At
// kKeptBackups such copies, a write in place is refused before anything
// changes, naming them.
TEST_F(SafeFile, BackupsLeftByEarlierSavesAreNamedAndBounded)
{
    put(target, kOld);
    const fs::path beside = dir / "Readme.txt.0123456789abcdef.bak";
    put(beside, "older");
    put(dir / "Other.txt.0123456789abcdef.bak", "another file's");
    put(dir / "Readme.txt.not-hex-digits!.bak", "not a backup's name");
    fs::create_directories(backups);
    put(backups / "Readme.txt.fedcba9876543210.bak", "any Readme.txt's");
    std::vector<std::string> found;
    files::safe::Options options = withBackups();
    options.leftovers = &found;
    files::safe::replace(target.string(), kNew, options);
    EXPECT_EQ(found, std::vector<std::string>{beside.string()});
    EXPECT_EQ(contentOf(beside), "older");  // not removed: it may hold the only copy

    // A hard link is written in place: with three copies kept, refused.
    ASSERT_EQ(::link(target.c_str(), (dir / "other name.txt").c_str()), 0);
    put(dir / "Readme.txt.1111111111111111.bak", "older");
    put(dir / "Readme.txt.2222222222222222.bak", "older");
    try {
        files::safe::replace(target.string(), kOld, options);
        ADD_FAILURE() << "saved in place with three copies kept";
    } catch (const files::safe::Failure& f) {
        EXPECT_EQ(f.reason, files::Reason::NoBackup);
        EXPECT_NE(std::string(f.what()).find(beside.string()), std::string::npos) << f.what();
    }
    EXPECT_EQ(contentOf(target), kNew);
}

// The backup folder holds the copies of every file whose own folder takes
// none. A save cut short while it wrote A/Readme.txt in place leaves a copy
// there that the saves of A/Readme.txt name and count, and that of
// B/Readme.txt neither names nor counts: three of A's refuse A's saves, not
// B's (restoring one of them into B would put A's text there).
TEST_F(SafeFile, BackupsInTheBackupFolderBelongToTheirFileAlone)
{
    if (!root())
        GTEST_SKIP() << "needs root to act as another user";
    ::chmod(state.parent_path().c_str(), 0777);
    const auto readOnlyFolderWith = [&](const char* name) {
        const fs::path folder = dir / name;
        fs::create_directory(folder);
        put(folder / "Readme.txt", kOld);
        ::chmod((folder / "Readme.txt").c_str(), 0666);
        ::chmod(folder.c_str(), 0755);
        return folder / "Readme.txt";
    };
    const fs::path a = readOnlyFolderWith("A"), b = readOnlyFolderWith("B");
    // A save of a that fails once its backup is made and cannot put the old
    // content back: the backup stays.
    const long steps = save(a, kNew, withBackups(), {true}).steps;
    const auto cutShort = [&] {
        for (long n = 0; n < steps; ++n) {
            put(a, kOld);
            const Outcome o = save(a, kNew, withBackups(), {true, RLIM_INFINITY, n, EIO, true});
            if (!o.backup.empty())
                return o.backup;
        }
        return std::string();
    };
    const std::string first = cutShort();
    ASSERT_FALSE(first.empty()) << "no step failed after the backup was made";
    EXPECT_EQ(fs::path(first).parent_path(), backups);

    const Outcome ofB = save(b, kNew, withBackups(), {true});
    ASSERT_TRUE(ofB.ok) << ofB;
    EXPECT_EQ(ofB.leftovers, std::vector<std::string>{});
    put(a, kOld);
    const Outcome ofA = save(a, kNew, withBackups(), {true});
    ASSERT_TRUE(ofA.ok) << ofA;
    EXPECT_EQ(ofA.leftovers, std::vector<std::string>{first});

    ASSERT_FALSE(cutShort().empty());
    ASSERT_FALSE(cutShort().empty());
    put(a, kOld);
    const Outcome refused = save(a, kNew, withBackups(), {true});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.what.find(first), std::string::npos) << refused;
    EXPECT_EQ(refused.leftovers.size(), 3u);
    EXPECT_EQ(contentOf(a), kOld);
    const Outcome stillB = save(b, kOld, withBackups(), {true});
    EXPECT_TRUE(stillB.ok) << stillB;
    EXPECT_EQ(contentOf(b), kOld);
}

// ------------------------------------------------------------- refusals

// A save that cannot go ahead changes nothing and says why: no copy of the
// old content can be made for a write in place, or the target is no file.
struct RefusalCase {
    const char* name;
    const char* setup;
    bool backupFolder;    // a backup folder is given
    const char* message;  // what the failure's text starts with
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusalCase kRefusals[] = {
    {"read_only_folder_without_backup_folder", "read-only folder", false, files::safe::kNoBackup},
    {"read_only_folder_and_unwritable_backup_folder", "read-only folder", true, files::safe::kNoBackup},
    {"pipe", "pipe", true, files::safe::kNotRegular},
    {"device", "device", true, files::safe::kNotRegular},
    {"folder", "folder", true, "Is a directory"},
    {"symbolic_link_loop", "loop", true, "Too many levels of symbolic links"},
};

class Refusal : public SafeFile, public testing::WithParamInterface<RefusalCase> { };

TEST_P(Refusal, LeavesEverythingAsItWas)
{
    const RefusalCase& c = GetParam();
    const std::string setup = c.setup;
    if (!root())
        GTEST_SKIP() << "needs root to act as another user and make a device";
    if (setup == "read-only folder") {
        put(target, kOld);
        ::chmod(target.c_str(), 0666);
        ::chmod(dir.c_str(), 0755);
        // The backup folder's parent takes no new folder either.
        fs::create_directory(state);
        ::chmod(state.c_str(), 0755);
    } else if (setup == "pipe") {
        ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
    } else if (setup == "device") {
        ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else if (setup == "folder") {
        fs::create_directory(target);
    } else if (setup == "loop") {
        fs::create_symlink("loop b", target);
        fs::create_symlink("Readme.txt", dir / "loop b");
    }
    const std::vector<std::string> before = listing(dir);
    const struct stat statBefore = statOf(target);

    const Outcome o = save(target, kNew, c.backupFolder ? withBackups() : files::safe::Options{}, {true});
    ASSERT_FALSE(o.ok);
    EXPECT_EQ(o.stage, files::safe::Failure::Stage::Create);
    EXPECT_TRUE(o.what.starts_with(c.message)) << o.what;
    EXPECT_EQ(o.backup, "");
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(statOf(target).st_mode, statBefore.st_mode);
    if (setup == "read-only folder") {
        EXPECT_EQ(contentOf(target), kOld);
        // The system's reason follows.
        EXPECT_NE(o.what.find(std::strerror(EACCES)), std::string::npos) << o.what;
        EXPECT_EQ(listing(state), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(SafeFile, Refusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- a full disk

// The disk fills up (a file-size limit in the child, which binds root too).
// A rename's new file fails with the old file untouched. A write in place
// reserves the new length before the first byte changes, so it also fails
// with the old file untouched and no backup left; when not even the backup
// fits, the save is refused.
struct FullDiskCase {
    const char* name;
    const char* setup;  // "none", "file" or "hard link"
    std::size_t old;    // the old file's size
    rlim_t limit;
    const char* message;  // the start of the failure's text
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

const FullDiskCase kFullDisks[] = {
    {"new_file", "none", 0, 4096, "File too large"},
    {"over_a_file", "file", 100, 4096, "File too large"},
    {"over_a_file_no_room_at_all", "file", 100, 0, "File too large"},
    {"in_place_longer_content", "hard link", 100, 4096, "File too large"},
    {"in_place_no_room_for_the_backup", "hard link", 8192, 4096, files::safe::kNoBackup},
};

class FullDisk : public SafeFile, public testing::WithParamInterface<FullDiskCase> { };

TEST_P(FullDisk, LeavesTheOldFileWholeAndNothingBeside)
{
    const FullDiskCase& c = GetParam();
    const std::string setup = c.setup;
    std::string old;
    for (int i = 0; old.size() < c.old; ++i)
        old += "old line " + std::to_string(i) + "\r\n";
    old.resize(c.old);
    if (setup != "none")
        put(target, old);
    if (setup == "hard link") {
        ASSERT_EQ(::link(target.c_str(), (dir / "other name.txt").c_str()), 0);
    }
    std::string data;
    for (int i = 0; data.size() < 100000; ++i)
        data += "new line " + std::to_string(i) + " \x8a\xbf\x8e\x9a\r\n";
    const std::vector<std::string> before = setup == "none" ? std::vector<std::string>{} : listing(dir);

    const Outcome o = save(target, data, withBackups(), {false, c.limit});
    ASSERT_FALSE(o.ok);
    EXPECT_TRUE(o.what.starts_with(c.message)) << o.what;
    EXPECT_EQ(o.backup, "");
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(listing(backups), std::vector<std::string>{});
    if (setup != "none") {
        EXPECT_EQ(contentOf(target), old);
    }

    // Once there is room again, the same save goes through.
    ASSERT_TRUE(save(target, data, withBackups()).ok);
    EXPECT_EQ(contentOf(target), data);
}

INSTANTIATE_TEST_SUITE_P(SafeFile, FullDisk, testing::ValuesIn(kFullDisks),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- every step failing

// Each step of a save made to fail in turn, on every path: the target then
// holds its old content or its new one; a write in place that failed part way
// puts the old content back and names no backup. Only when every step from
// there on fails too (the old content cannot be put back) is a backup named,
// holding the old content whole, and the file has its old length. Nothing
// else is left: no temporary file, no backup but the one named.
struct StepCase {
    const char* name;
    const char* setup;
    bool unprivileged;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

const StepCase kSteps[] = {
    {"new_file", "none", false},
    {"over_a_file", "file", false},
    {"hard_link", "hard link", false},
    {"read_only_folder", "read-only folder", true},
};

class EveryStep : public SafeFile, public testing::WithParamInterface<StepCase> { };

TEST_P(EveryStep, FailingLeavesTheOldContentOrAWholeBackup)
{
    const StepCase& c = GetParam();
    const std::string setup = c.setup;
    if (c.unprivileged && !root())
        GTEST_SKIP() << "needs root to act as another user";
    // Content that differs throughout, several pieces long, so a write cut
    // part way shows anywhere in the file.
    std::mt19937 rng(7);
    std::string old(300000, '\0'), data(200000, '\0');
    for (char& ch : old)
        ch = static_cast<char>('a' + rng() % 26);
    for (char& ch : data)
        ch = static_cast<char>('A' + rng() % 26);
    auto reset = [&] {
        if (setup == "none") {
            fs::remove(target);
            return;
        }
        ::chmod(dir.c_str(), 0777);
        fs::remove(dir / "other name.txt");
        put(target, old);
        ::chmod(target.c_str(), 0666);
        if (setup == "hard link") {
            ASSERT_EQ(::link(target.c_str(), (dir / "other name.txt").c_str()), 0);
        }
        if (setup == "read-only folder")
            ::chmod(dir.c_str(), 0755);
    };
    reset();
    const Outcome clean = save(target, data, withBackups(), {c.unprivileged});
    ASSERT_TRUE(clean.ok) << clean;
    const std::vector<std::string> names = listing(dir);
    int failed = 0, backups_named = 0, backups_named_once = 0;
    for (long n = 0; n < clean.steps; ++n) {
        for (int err : {EIO, ENOSPC, EACCES}) {
            const bool onward = err == EIO;
            reset();
            const Outcome o =
                save(target, data, withBackups(), {c.unprivileged, RLIM_INFINITY, n, err, onward});
            const std::string now = fs::exists(target) ? contentOf(target) : std::string("<none>");
            const std::string expectedOld = setup == "none" ? "<none>" : old;
            if (o.ok) {
                EXPECT_TRUE(now == data) << "step " << n;
            } else {
                ++failed;
                EXPECT_TRUE(o.backup.empty() || o.stage == files::safe::Failure::Stage::Write) << o;
                if (o.backup.empty()) {
                    EXPECT_TRUE(now == expectedOld) << "step " << n << ": " << o;
                } else {
                    ++backups_named;
                    backups_named_once += onward ? 0 : 1;
                    EXPECT_TRUE(contentOf(o.backup) == old) << "step " << n << ": " << o;
                    EXPECT_EQ(now.size(), old.size()) << "step " << n << ": " << o;
                    fs::remove(o.backup);
                }
            }
            std::vector<std::string> left = listing(dir);
            if (setup == "none" && !fs::exists(target))
                left.push_back("Readme.txt");
            EXPECT_EQ(left, names) << "step " << n << ": " << o;
            EXPECT_EQ(listing(backups), std::vector<std::string>{}) << "step " << n;
        }
    }
    EXPECT_GT(failed, 0);
    EXPECT_EQ(backups_named_once, 0);
    if (setup == "hard link" || setup == "read-only folder") {
        EXPECT_GT(backups_named, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(SafeFile, EveryStep, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- long names

// Names up to the longest a folder takes (255 bytes), most of them Japanese,
// are saved: new, over a file, and over a hard-linked file (in place, with a
// backup whose name is cut to fit). Nothing is left beside them.
TEST_F(SafeFile, SavesNamesUpToTheLongestAFolderTakes)
{
    for (std::size_t bytes : {234u, 255u}) {
        std::string name((bytes - 4) % 3, 'a');
        while (name.size() + 4 < bytes)
            name += "\xe3\x81\x82";  // hiragana a
        name += ".txt";
        ASSERT_EQ(name.size(), bytes);
        const fs::path file = dir / name;
        for (const std::string setup : {"new file", "over a file", "over a hard-linked file"}) {
            fs::remove_all(dir);
            fs::create_directory(dir);
            if (setup != "new file")
                put(file, kOld);
            if (setup == "over a hard-linked file") {
                ASSERT_EQ(::link(file.c_str(), (dir / "other.txt").c_str()), 0);
            }
            std::vector<std::string> expected = listing(dir);
            if (setup == "new file")
                expected = {name};
            const Outcome o = save(file, kNew, withBackups());
            EXPECT_TRUE(o.ok) << bytes << " bytes, " << setup << ": " << o;
            EXPECT_EQ(contentOf(file), kNew) << bytes << " bytes, " << setup;
            EXPECT_EQ(listing(dir), expected) << bytes << " bytes, " << setup;
        }
    }
}

// ------------------------------------------------------------- leftovers

// A save removes the temporary files that killed saves of the same file left
// behind; one that a save under way holds locked, the files of other targets,
// and whole backups stay.
TEST_F(SafeFile, RemovesTheLeftoversOfKilledSaves)
{
    struct Leftover {
        const char* name;
        bool locked;
        bool removed;
    };
    const Leftover leftovers[] = {
        {".Readme.txt.0123456789abcdef.tmp", false, true}, {".Readme.txt.fedcba9876543210.tmp", true, false},
        {".Other.txt.0123456789abcdef.tmp", false, false}, {".Readme.txt.notoneofours.tmp", false, false},
        {"Readme.txt.0123456789abcdef.bak", false, false},
    };
    std::vector<int> locks;
    for (const Leftover& l : leftovers) {
        put(dir / l.name, "half a save");
        if (l.locked) {
            locks.push_back(::open((dir / l.name).c_str(), O_RDONLY));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
        }
    }
    ASSERT_TRUE(save(target, kNew, withBackups()).ok);
    for (const Leftover& l : leftovers)
        EXPECT_EQ(fs::exists(dir / l.name), !l.removed) << l.name;
    for (int fd : locks)
        ::close(fd);
}

}  // namespace
