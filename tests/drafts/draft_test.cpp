// The draft file and the store of one session's drafts, over real files in
// temporary folders.
#include "drafts/draft.h"
#include "readme/readme.h"
#include "tests/common/bytesread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A draft with the texts the program cannot lose: a value longer than a field
// takes (46 bytes), bytes that are no Shift-JIS and come from the codec's
// escapes, control bytes in a field, CR LF line breaks, a lone CR and LF and
// NULs in the explanation, double-byte text.
drafts::Draft sample()
{
    drafts::Draft d;
    d.savedAt = 1765720000;
    d.fields[0] = "\x83\x75\x83\x93\x83\x5b\x83\x89";  // ブンゾラ
    d.fields[1] = "1.10";
    d.fields[2] = std::string(60, 'a');
    d.fields[3] = "\x80\xa0\xfd\xfe\xff\x81";  // stray bytes, a lone lead byte at the end
    d.fields[8] = "field with\tcontrol\x01bytes";
    d.savedFile = "/home/u/\x83\x75 readme.txt";
    d.explanation = "line 1\r\n\x82\xa0\r\n\r\n" + std::string(3, '\0') + "end";
    d.preview = "check 0000000000000000\n";  // looks like a trailer
    d.previewShown = true;
    return d;
}

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/draft_test.XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string path;
};

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned modeOf(const std::string& path)
{
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(DraftFile, RoundTripsEveryByte)
{
    for (const drafts::Draft& d : {drafts::Draft{}, sample()}) {
        const std::optional<drafts::Draft> back = drafts::parse(drafts::serialize(d));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d);
    }
}

// A file cut anywhere, with any byte changed, or from a later version reads as
// nothing.
TEST(DraftFile, DamagedTruncatedOrFutureReadsAsNothing)
{
    const std::string good = drafts::serialize(sample());
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(drafts::parse(std::string_view(good).substr(0, n))) << "cut at " << n;
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x20);
        EXPECT_FALSE(drafts::parse(bad)) << "byte " << i << " changed";
    }
    EXPECT_FALSE(drafts::parse(good + "x"));

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"later version", "Bunzora draft\nversion 2\nanything a later version writes\n"},
        {"next version", "Bunzora draft\nversion 3\nsaved 1\npreview-shown 0\nsaved-file 0\n\n"},
        {"version zero", "Bunzora draft\nversion 0\n"},
        {"huge length", "Bunzora draft\nversion 1\nsaved 1\npreview-shown 0\nfield 99999999999999999999\n"},
        {"negative length", "Bunzora draft\nversion 1\nsaved 1\npreview-shown 0\nfield -1\n\n"},
        {"not a draft", "[syoki]\r\ncyosaku=x\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(drafts::parse(c.bytes)) << c.name;
}

// A file of the first version still reads (it has no saved file).
TEST(DraftFile, ReadsTheFirstVersion)
{
    const std::string v1 = "Bunzora draft\nversion 1\nsaved 1765720000\npreview-shown 1\nfield 8\nv1 "
                           "field\nfield 0\n\nfield 0\n\n"
                           "field 0\n\nfield 0\n\nfield 0\n\nfield 0\n\nfield 0\n\nfield 0\n\nexplanation "
                           "5\nline1\npreview 0\n\n"
                           "check 64023abddbbe73e6\n";
    const std::optional<drafts::Draft> d = drafts::parse(v1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fields[0], "v1 field");
    EXPECT_EQ(d->explanation, "line1");
    EXPECT_TRUE(d->previewShown);
    EXPECT_TRUE(d->savedFile.empty());
}

// A field with a CR, an LF or a NUL is refused as an opened readme's would
// be (it would write a header line of its own); the texts may hold them.
TEST(DraftFile, ALineBreakOrNulInAFieldIsRefused)
{
    for (const std::string& bad : {"a\rb"s, "a\nb"s, "a\0b"s, "\r\n"s}) {
        for (std::size_t field : {0u, 8u}) {
            drafts::Draft d = sample();
            d.fields[field] = bad;
            EXPECT_FALSE(drafts::parse(drafts::serialize(d))) << "field " << field;
        }
    }
    drafts::Draft d = sample();
    d.savedFile = "a\0b"s;
    EXPECT_FALSE(drafts::parse(drafts::serialize(d)));
}

// A draft repeats a saved file only while the file still holds the form:
// the preview's text as it was saved, or the fields and explanation as the
// open reads them back. A file saved over since, or gone, leaves the draft
// the only copy.
TEST(DraftFile, WhatRepeatsASavedFile)
{
    TempFolder tmp;
    const std::string saved = tmp.path + "/Readme.txt";
    drafts::Draft opened;
    for (std::size_t i = 0; i < opened.fields.size(); ++i)
        opened.fields[i] = "value " + std::to_string(i + 1);
    opened.explanation = "the explanation";
    opened.explanation += readme::signatureAppendix(opened.explanation);
    opened.savedFile = saved;
    drafts::Draft previewSaved;
    previewSaved.fields[0] = "typed";
    previewSaved.preview = "the saved preview\r\n";
    previewSaved.savedFile = saved;
    drafts::Draft typed;
    typed.fields[4] = "x";
    drafts::Draft changed = opened;
    changed.fields[8] = "changed since";

    const struct {
        const char* name;
        drafts::Draft draft;
        std::optional<std::string> file;  // what the saved file holds; nothing: no file
        bool repeats;
    } cases[] = {
        {"an empty form", drafts::Draft{}, std::nullopt, true},
        {"a typed form saved nowhere", typed, readme::compose(opened.fields, opened.explanation), false},
        {"an opened form, the file unchanged", opened, readme::compose(opened.fields, opened.explanation),
         true},
        {"an opened form changed since", changed, readme::compose(opened.fields, opened.explanation), false},
        {"an opened form, the file saved over", opened, "another readme\r\n", false},
        {"an opened form, the file gone", opened, std::nullopt, false},
        {"a saved preview, the file unchanged", previewSaved, previewSaved.preview, true},
        {"a saved preview, the file saved over", previewSaved, "another form's text", false},
    };
    for (const auto& c : cases) {
        fs::remove(saved);
        if (c.file)
            writeFile(saved, *c.file);
        EXPECT_EQ(drafts::repeatsSavedFile(c.draft), c.repeats) << c.name;
    }
}

// A file larger than a draft can be is neither read into memory nor listed;
// the size is checked before a byte is read.
TEST(DraftStore, ATooLargeFileIsNotReadNorListed)
{
    TempFolder tmp;
    const std::string big = tmp.path + "/" + drafts::sessionFileName(1765720000, 1);
    writeFile(big, drafts::serialize(sample()));
    // Sparse: no disk space used.
    fs::resize_file(big, drafts::kMaxFileBytes + 1);
    EXPECT_FALSE(drafts::readFile(big));
    drafts::Store store(tmp.path, drafts::sessionFileName(1765720001, 2));
    ASSERT_TRUE(store.save(sample()));
    const std::vector<drafts::Entry> entries = store.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, store.path());
    EXPECT_TRUE(fs::exists(big));  // not this program's format: not removed either
}

// A draft's name is taken, never overwritten: two programs given the same
// name (the same process id in the same second, in two containers) write two
// files, and a name under which an ended session's draft stands is passed
// over too. Each writes only under a name whose lock it holds.
TEST(DraftStore, ANameIsTakenOnceAndHeld)
{
    TempFolder tmp;
    const std::string name = drafts::sessionFileName(1765720000, 2);
    const auto draftOf = [](const std::string& text) {
        drafts::Draft d;
        d.explanation = text;
        return d;
    };
    auto first = std::make_unique<drafts::Store>(tmp.path, name);
    drafts::Store second(tmp.path, name);
    ASSERT_TRUE(first->save(draftOf("first")));
    ASSERT_TRUE(second.save(draftOf("second")));
    ASSERT_TRUE(first->save(draftOf("first, later")));
    EXPECT_EQ(fs::path(first->path()).filename(), name);
    EXPECT_EQ(fs::path(second.path()).filename(), "20251214-134640-2-2.draft");
    EXPECT_EQ(drafts::parse(*drafts::readFile(first->path()))->explanation, "first, later");
    EXPECT_EQ(drafts::parse(*drafts::readFile(second.path()))->explanation, "second");

    // The first program ends; its draft stays, and is nobody else's to write.
    const std::string firstPath = first->path();
    first.reset();
    drafts::Store third(tmp.path, name);
    ASSERT_TRUE(third.save(draftOf("third")));
    EXPECT_EQ(fs::path(third.path()).filename(), "20251214-134640-2-3.draft");
    EXPECT_EQ(drafts::parse(*drafts::readFile(firstPath))->explanation, "first, later");

    // Another process holds the lock of each name it writes under.
    for (const drafts::Store* s : {&second, &third}) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string lock = tmp.path + "/." + fs::path(s->path()).filename().string() + ".lock";
            const int fd = ::open(lock.c_str(), O_RDONLY);
            _exit(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << s->path() << " is written without its lock";
    }
}

// What is written must read back: a form whose draft would pass the read
// bound is refused at writing, as a draft that cannot be written is, and
// the session's earlier draft stays.
TEST(DraftStore, AFormLargerThanADraftIsRefusedAtWriting)
{
    TempFolder tmp;
    drafts::Writer writer(std::make_unique<drafts::Store>(tmp.path, "s.draft"));
    writer.submit(sample());
    ASSERT_TRUE(writer.wait());
    drafts::Draft huge;
    huge.explanation = std::string(drafts::kMaxFileBytes / 2, 'e');
    huge.preview = std::string(drafts::kMaxFileBytes / 2, 'p');
    writer.submit(huge);
    EXPECT_FALSE(writer.wait());
    EXPECT_EQ(writer.lastFailure(), drafts::Store::Failure::TooBig);
    EXPECT_EQ(drafts::parse(*drafts::readFile(writer.store().path())), sample());
    // Just within the bound: written, and read back.
    drafts::Draft largest;
    largest.explanation = std::string(drafts::kMaxFileBytes - 1000, 'e');
    writer.submit(largest);
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(writer.lastFailure(), drafts::Store::Failure::None);
    EXPECT_EQ(writer.store().list().at(0).draft.savedAt, largest.savedAt);
    EXPECT_EQ(drafts::parse(*drafts::readFile(writer.store().path())), largest);
}

// The File menu's list reads only the start of each file: large drafts are
// listed by their time and software name, junk and oversized files under a
// draft's name cost a few kilobytes each, however large they are.
TEST(DraftStore, TheListReadsOnlyTheStartOfLargeFiles)
{
    TempFolder tmp;
    drafts::Draft large = sample();
    large.preview = std::string(8 << 20, 'p');
    writeFile(tmp.path + "/" + drafts::sessionFileName(1765720000, 1), drafts::serialize(large));
    for (int i = 0; i < 20; ++i) {
        const std::string junk = tmp.path + "/" + drafts::sessionFileName(1765720100 + i, 7);
        writeFile(junk, i % 2 ? "junk" : "Bunzora draft\nversion 2\nsaved 1\n");
        fs::resize_file(junk, 60 << 20);  // sparse
    }
    drafts::Store store(tmp.path, "s.draft");
    const std::uint64_t before = bytesRead();
    const std::vector<drafts::Entry> entries = store.list();
    const std::uint64_t read = bytesRead() - before;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].whole);
    EXPECT_EQ(entries[0].draft.savedAt, large.savedAt);
    EXPECT_EQ(entries[0].draft.fields[0], large.fields[0]);
    EXPECT_LE(read, 21 * drafts::kListedBytes + 65536);
}

// The pruning removes only this program's own drafts of dead sessions, and
// those that repeat a saved file before any form saved nowhere; a form whose
// file was saved over since counts as saved nowhere. Restored forms' drafts
// ("<...>-<pid>-2.draft") are pruned by the same rules.
TEST(DraftStore, PruningKeepsWhatMatters)
{
    TempFolder tmp;
    const std::string saved = tmp.path + "/readme.txt";
    writeFile(saved, "the saved text");
    std::int64_t clock = 1765720000;
    const auto write = [&](const std::string& text, const std::string& preview, bool restored = false) {
        ++clock;
        std::string name = drafts::sessionFileName(clock, clock % 1000);
        if (restored)
            name.insert(name.size() - 6, "-2");
        auto store = std::make_unique<drafts::Store>(tmp.path, name);
        drafts::Draft d;
        d.savedAt = clock;
        d.fields[0] = text;
        d.preview = preview;
        d.savedFile = preview.empty() ? "" : saved;
        EXPECT_TRUE(store->save(d));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct modification times
        return store;
    };
    // A session still running; one whose preview was saved to the file that
    // a later save went over; three whose forms were typed and never saved.
    const std::unique_ptr<drafts::Store> running = write("running", "");
    write("overwritten", "an older text");
    for (int i = 0; i < 3; ++i)
        write("typed", "");
    // Junk and other versions under a draft's name, and a stranger's file.
    const std::string junk = tmp.path + "/" + drafts::sessionFileName(1, 1);
    const std::string future = tmp.path + "/" + drafts::sessionFileName(2, 2);
    writeFile(junk, "not a draft");
    writeFile(future, "Bunzora draft\nversion 9\n");
    writeFile(tmp.path + "/mine.draft", drafts::serialize(sample()));
    // Six later sessions, three of them restored forms, that only saved a
    // preview to the file, which still holds it.
    for (int i = 0; i < 6; ++i)
        write("saved " + std::to_string(i), "the saved text", i % 2 == 1);

    EXPECT_TRUE(fs::exists(running->path()));
    for (std::int64_t unsaved = 1765720002; unsaved <= 1765720005; ++unsaved)
        EXPECT_TRUE(fs::exists(tmp.path + "/" + drafts::sessionFileName(unsaved, unsaved % 1000)));
    EXPECT_TRUE(fs::exists(junk));
    EXPECT_TRUE(fs::exists(future));
    EXPECT_TRUE(fs::exists(tmp.path + "/mine.draft"));
    // The four unsaved forms fill the four places beside the writer's own:
    // of the repeats, only the last writer's own draft is left, and no lock
    // of an ended session.
    int repeats = 0, locks = 0;
    for (const auto& e : fs::directory_iterator(tmp.path)) {
        if (const std::optional<std::string> b = drafts::readFile(e.path().string()))
            if (const std::optional<drafts::Draft> d = drafts::parse(*b);
                d && d->fields[0].starts_with("saved "))
                ++repeats;
        locks += e.path().extension() == ".lock";
    }
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(locks, 1);

    // The running session's lock is beside its draft.
    EXPECT_TRUE(fs::exists(tmp.path + "/." + fs::path(running->path()).filename().string() + ".lock"));
}

// A temporary file of a draft's save that a save still holds stays, however
// old; a lock file of a killed session goes.
TEST(DraftStore, HeldTemporaryFilesAndLiveLocksStay)
{
    TempFolder tmp;
    const std::string held = tmp.path + "/.20251214-134640-7.draft.0123456789abcdef.tmp";
    writeFile(held, "partial");
    fs::last_write_time(held, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string staleLock = tmp.path + "/.20251214-134640-8.draft.lock";
    writeFile(staleLock, "");
    {
        drafts::Store store(tmp.path, drafts::sessionFileName(1765720000, 9));
        ASSERT_TRUE(store.save(sample()));
        EXPECT_TRUE(fs::exists(held));
        EXPECT_FALSE(fs::exists(staleLock));
    }
    ::close(fd);
    // The session's own lock file goes when it ends; its draft stays.
    EXPECT_FALSE(fs::exists(tmp.path + "/." + drafts::sessionFileName(1765720000, 9) + ".lock"));
    EXPECT_TRUE(fs::exists(tmp.path + "/" + drafts::sessionFileName(1765720000, 9)));
}

TEST(DraftStore, WritesOnlyForItsUserAndReadsBack)
{
    TempFolder tmp;
    const std::string folder = tmp.path + "/state/drafts";
    drafts::Store store(folder, drafts::sessionFileName(1765720000, 4242));
    EXPECT_EQ(fs::path(store.path()).filename(), "20251214-134640-4242.draft");
    ASSERT_TRUE(store.save(sample()));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(tmp.path + "/state"), 0700u);
    EXPECT_EQ(modeOf(store.path()), 0600u);
    // Only the draft and the session's lock: no temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    EXPECT_EQ(modeOf(folder + "/.20251214-134640-4242.draft.lock"), 0600u);

    drafts::Draft second = sample();
    second.explanation = "changed";
    ASSERT_TRUE(store.save(second));
    const std::vector<drafts::Entry> entries = store.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, store.path());
    EXPECT_EQ(entries[0].draft, second);
}

// A link in the draft's place (which another user of a shared program folder
// could plant) is replaced by the draft, never followed to the file it names.
TEST(DraftStore, ALinkInTheDraftsPlaceIsReplacedNotFollowed)
{
    TempFolder tmp;
    writeFile(tmp.path + "/elsewhere", "kept");
    fs::create_directory(tmp.path + "/drafts");
    drafts::Store store(tmp.path + "/drafts", "s.draft");
    fs::create_symlink(tmp.path + "/elsewhere", store.path());
    ASSERT_TRUE(store.save(sample()));
    EXPECT_FALSE(fs::is_symlink(store.path()));
    EXPECT_EQ(modeOf(store.path()), 0600u);
    EXPECT_EQ(drafts::parse(*drafts::readFile(store.path())), sample());
    EXPECT_EQ(drafts::readFile(tmp.path + "/elsewhere"), "kept");
}

// What killed writes left behind goes once it is a minute old; a younger one
// may belong to a save under way, and files that are not a draft's stay.
TEST(DraftStore, RemovesWhatKilledWritesLeftBehind)
{
    TempFolder tmp;
    const auto age = [&](const std::string& name, std::chrono::seconds by) {
        writeFile(tmp.path + "/" + name, "partial");
        fs::last_write_time(tmp.path + "/" + name, fs::file_time_type::clock::now() - by);
    };
    age(".20251214-134640-7.draft.0123456789abcdef.tmp", std::chrono::seconds(120));
    age("20251214-134640-8.draft.tmp", std::chrono::seconds(120));  // an earlier version's name
    age(".20251214-134640-9.draft.fedcba9876543210.tmp", std::chrono::seconds(0));
    age("notes.tmp", std::chrono::seconds(120));
    drafts::Store store(tmp.path, "s.draft");
    ASSERT_TRUE(store.save(sample()));
    EXPECT_FALSE(fs::exists(tmp.path + "/.20251214-134640-7.draft.0123456789abcdef.tmp"));
    EXPECT_FALSE(fs::exists(tmp.path + "/20251214-134640-8.draft.tmp"));
    EXPECT_TRUE(fs::exists(tmp.path + "/.20251214-134640-9.draft.fedcba9876543210.tmp"));
    EXPECT_TRUE(fs::exists(tmp.path + "/notes.tmp"));
}

// The folder keeps the last five sessions; the list gives them newest first
// and leaves out what does not read as a draft.
TEST(DraftStore, KeepsAndListsTheLastFiveSessions)
{
    TempFolder tmp;
    for (int session = 1; session <= 7; ++session) {
        drafts::Store store(tmp.path, drafts::sessionFileName(1765720000 + session, 100 + session));
        drafts::Draft d;
        d.savedAt = 1765720000 + session;
        d.fields[0] = "session " + std::to_string(session);
        ASSERT_TRUE(store.save(d));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct modification times
    }
    writeFile(tmp.path + "/damaged.draft", "Bunzora draft\nversion 1\nsaved 9999999999\n");
    writeFile(tmp.path + "/future.draft", "Bunzora draft\nversion 7\n");

    drafts::Store reader(tmp.path, "reader.draft");
    const std::vector<drafts::Entry> entries = reader.list();
    ASSERT_EQ(entries.size(), 5u);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].draft.fields[0], "session " + std::to_string(7 - i));
    // Sessions 1 and 2 were removed when later ones were written.
    EXPECT_FALSE(fs::exists(tmp.path + "/" + drafts::sessionFileName(1765720001, 101)));
    EXPECT_FALSE(fs::exists(tmp.path + "/" + drafts::sessionFileName(1765720002, 102)));
    EXPECT_TRUE(fs::exists(tmp.path + "/" + drafts::sessionFileName(1765720003, 103)));
}

// Two programs writing at once: each keeps its own file, whole.
TEST(DraftStore, TwoSessionsAtOnce)
{
    TempFolder tmp;
    drafts::Store a(tmp.path, drafts::sessionFileName(1765720000, 1));
    drafts::Store b(tmp.path, drafts::sessionFileName(1765720000, 2));
    const auto write = [](drafts::Store& store, char c) {
        for (int i = 0; i < 200; ++i) {
            drafts::Draft d;
            d.explanation = std::string(1000 + i, c);
            if (!store.save(d))
                return false;
        }
        return true;
    };
    bool aOk = false, bOk = false;
    std::thread ta([&] { aOk = write(a, 'a'); });
    std::thread tb([&] { bOk = write(b, 'b'); });
    ta.join();
    tb.join();
    EXPECT_TRUE(aOk);
    EXPECT_TRUE(bOk);
    for (auto [store, c] : {std::pair{&a, 'a'}, std::pair{&b, 'b'}}) {
        const std::optional<std::string> bytes = drafts::readFile(store->path());
        ASSERT_TRUE(bytes);
        const std::optional<drafts::Draft> d = drafts::parse(*bytes);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->explanation, std::string(1199, c));
    }
}

// A draft that cannot be written: false, and the previous draft stays whole.
TEST(DraftStore, AFailedWriteKeepsThePreviousDraft)
{
    TempFolder tmp;
    drafts::Store store(tmp.path + "/drafts", "s.draft");
    ASSERT_TRUE(store.save(sample()));

    // A full disk: a file-size limit below the draft's size, in a child.
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        drafts::Draft big = sample();
        big.explanation = std::string(100000, 'x');
        _exit(store.save(big) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save reported success";
    const std::optional<std::string> bytes = drafts::readFile(store.path());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(drafts::parse(*bytes), sample());

    // A folder others can write: no draft is put there.
    fs::create_directory(tmp.path + "/shared");
    ::chmod((tmp.path + "/shared").c_str(), 0777);
    drafts::Store shared(tmp.path + "/shared", "s.draft");
    EXPECT_FALSE(shared.save(sample()));
    EXPECT_TRUE(fs::is_empty(tmp.path + "/shared"));

    // A folder that cannot be made (a file stands where it would go).
    writeFile(tmp.path + "/blocked", "");
    drafts::Store blocked(tmp.path + "/blocked/drafts", "s.draft");
    EXPECT_FALSE(blocked.save(sample()));
    EXPECT_TRUE(blocked.list().empty());
}

TEST(DraftLocation, BesideAWritableProgramElseInTheUserStateFolder)
{
    TempFolder tmp;
    EXPECT_EQ(drafts::folderFor(tmp.path + "/bunzora"), tmp.path + "/drafts");
    const std::string readOnly = tmp.path + "/ro";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    if (::access(readOnly.c_str(), W_OK) == 0)
        GTEST_SKIP() << "root writes everywhere";
    ::setenv("XDG_STATE_HOME", (tmp.path + "/state").c_str(), 1);
    EXPECT_EQ(drafts::folderFor(readOnly + "/bunzora"), tmp.path + "/state/bunzora/drafts");
    ::unsetenv("XDG_STATE_HOME");
}

// The writer's thread writes the newest draft handed over, and says when the
// last write failed.
TEST(DraftWriter, WritesTheNewestAndReportsFailure)
{
    TempFolder tmp;
    {
        drafts::Writer writer(std::make_unique<drafts::Store>(tmp.path, "s.draft"));
        for (int i = 0; i < 50; ++i) {
            drafts::Draft d;
            d.explanation = std::to_string(i);
            writer.submit(d);
        }
        EXPECT_TRUE(writer.wait());
        EXPECT_FALSE(writer.lastFailed());
        const std::optional<std::string> bytes = drafts::readFile(writer.store().path());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(drafts::parse(*bytes)->explanation, "49");
    }
    writeFile(tmp.path + "/blocked", "");
    drafts::Writer blocked(std::make_unique<drafts::Store>(tmp.path + "/blocked", "s.draft"));
    blocked.submit(drafts::Draft{});
    EXPECT_FALSE(blocked.wait());
    EXPECT_TRUE(blocked.lastFailed());
    // Handed over and ended at once: written before the writer goes.
    {
        drafts::Writer writer(std::make_unique<drafts::Store>(tmp.path + "/late", "s.draft"));
        drafts::Draft d;
        d.explanation = "last words";
        writer.submit(d);
    }
    EXPECT_EQ(drafts::parse(*drafts::readFile(tmp.path + "/late/s.draft"))->explanation, "last words");
}

// A job makes its draft on the writer's thread, not the caller's; a job that
// throws (no memory for the encoded text) is a failed write, and the next
// job writes again.
TEST(DraftWriter, JobsRunOnTheWritersThread)
{
    TempFolder tmp;
    drafts::Writer writer(std::make_unique<drafts::Store>(tmp.path, "s.draft"));
    std::thread::id ranOn;
    writer.submit([&ranOn] {
        ranOn = std::this_thread::get_id();
        drafts::Draft d;
        d.explanation = "made there";
        return d;
    });
    EXPECT_TRUE(writer.wait());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(drafts::parse(*drafts::readFile(writer.store().path()))->explanation, "made there");

    writer.submit([]() -> drafts::Draft { throw std::bad_alloc(); });
    EXPECT_FALSE(writer.wait());
    EXPECT_EQ(drafts::parse(*drafts::readFile(writer.store().path()))->explanation, "made there");
    writer.submit(drafts::Draft{});
    EXPECT_TRUE(writer.wait());
}
