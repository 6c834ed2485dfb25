// The desktop entry a copy run from its folder writes for itself, with real
// files: the copy's folder, the user's applications folder
// ($XDG_DATA_HOME/applications) and a package's ($XDG_DATA_DIRS), all in a
// temporary folder.
#include "platform/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::DesktopEntry;

namespace {

// Desktop id under test; each entry path below is this id plus ".desktop" inside an applications
// folder.
const QString kId = QStringLiteral("jp.example.bunzora");

// Returns "(none)" when the file cannot be opened, so comparing a missing entry against real
// content fails instead of matching empty bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Makes any missing parent folders first and truncates an existing file, so a rewritten entry
// replaces the old one whole.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A copy as the portable archive lays it out: the program and its icon.
QString makeCopy(const QString& folder, bool withIcon = true)
{
    write(folder + QStringLiteral("/bunzora"), "program");
    // Leaving the icon out makes the folder look like a build folder, which onlyForAPortableCopy
    // expects to give NotPortable.
    if (withIcon)
        write(folder + QStringLiteral("/bunzora.png"), "icon");
    return folder + QStringLiteral("/bunzora");
}

// Returns the text after the first line starting with "key=", e.g. "Type=Application" with key
// "Type" gives "Application"; the "=" keeps "TryExec=" from matching "Exec". Gives "(missing)"
// when no line matches.
QByteArray line(const QByteArray& entry, const QByteArray& key)
{
    for (const QByteArray& l : entry.split('\n'))
        if (l.startsWith(key + '='))
            return l.mid(key.size() + 1);
    return "(missing)";
}

}  // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Where the user's and the package's entry for kId land under the temporary data folders.
    QString userEntry, packageEntry;

private slots:
    // Runs before each test function, so every test gets a fresh temporary folder and no entry
    // written by one test is seen by the next.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir->filePath(QStringLiteral("home-data"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir->filePath(QStringLiteral("system-data"))));
        userEntry =
            dir->filePath(QStringLiteral("home-data/applications/") + kId + QStringLiteral(".desktop"));
        packageEntry =
            dir->filePath(QStringLiteral("system-data/applications/") + kId + QStringLiteral(".desktop"));
    }

    void writesOneForAPortableCopyAndKeepsItUpToDate()
    {
        const QString exe = makeCopy(dir->filePath(QStringLiteral("Bunzora 1.10")));
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::Written);
        const QByteArray entry = readAll(userEntry);
        // The path is quoted because the folder name holds a space; %f passes one file to the
        // program.
        QCOMPARE(line(entry, "Exec"), QFile::encodeName(QStringLiteral("\"%1\" %f").arg(exe)));
        QCOMPARE(line(entry, "TryExec"), QFile::encodeName(exe));
        QCOMPARE(line(entry, "Icon"),
                 QFile::encodeName(dir->filePath(QStringLiteral("Bunzora 1.10/bunzora.png"))));
        QCOMPARE(line(entry, "NoDisplay"), QByteArray("true"));
        QCOMPARE(line(entry, "Type"), QByteArray("Application"));
        // The same path a second time changes nothing and reports UpToDate.
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::UpToDate);

        // The copy moved: its entry follows it.
        const QString moved = makeCopy(dir->filePath(QStringLiteral("moved")));
        // TryExec now differs from the stored entry, so it is written again rather than reported
        // UpToDate.
        QCOMPARE(platform::registerPortableCopy(kId, moved), DesktopEntry::Written);
        QCOMPARE(line(readAll(userEntry), "TryExec"), QFile::encodeName(moved));

        // A package installed since: its entry gives the icon, and one of
        // ours (hidden from the menus) would hide it.
        write(packageEntry, "[Desktop Entry]\nType=Application\nName=Bunzora\nExec=bunzora %f\n");
        // The first call after the package appears removes our entry; the next finds nothing of
        // ours and reports Taken.
        QCOMPARE(platform::registerPortableCopy(kId, moved), DesktopEntry::Removed);
        QVERIFY(!QFile::exists(userEntry));
        QCOMPARE(platform::registerPortableCopy(kId, moved), DesktopEntry::Taken);
        QVERIFY(!QFile::exists(userEntry));
    }

    void leavesEveryOtherEntryAlone()
    {
        const QString exe = makeCopy(dir->filePath(QStringLiteral("copy")));
        // The user's own entry of that name, however it reads.
        const QByteArray own = "[Desktop Entry]\nType=Application\nName=My Bunzora\nExec=/opt/b/bunzora\n"
                               "# X-Bunzora-Portable-Copy=true\n";
        // The marker text sits in a comment line, so it must not make this entry count as one we
        // wrote; its bytes stay unchanged.
        write(userEntry, own);
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::Taken);
        QCOMPARE(readAll(userEntry), own);
        QFile::remove(userEntry);
        // A package's entry: nothing written beside it.
        write(packageEntry, "[Desktop Entry]\nType=Application\nName=Bunzora\n");
        // With only the package's entry present, nothing is written beside it.
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::Taken);
        QVERIFY(!QFile::exists(userEntry));
    }

    void onlyForAPortableCopy_data()
    {
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("installedMark");
        QTest::newRow("no icon beside it (a build folder)") << false << false;
        // An empty file named "installed" beside the program marks an installed copy.
        QTest::newRow("an installed copy") << true << true;
    }
    void onlyForAPortableCopy()
    {
        QFETCH(bool, icon);
        QFETCH(bool, installedMark);
        const QString exe = makeCopy(dir->filePath(QStringLiteral("copy")), icon);
        if (installedMark)
            write(dir->filePath(QStringLiteral("copy/installed")), "");
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::NotPortable);
        QVERIFY(!QFile::exists(userEntry));
    }

    void pathsAnEntryMustEscape_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("exec");
        // Inside the quotes " ` $ \ take a backslash, % is doubled; then the
        // value's own backslashes are doubled.
        QTest::newRow("quote and dollar") << QStringLiteral("a\"b$c") << QByteArray("a\\\\\"b\\\\$c");
        QTest::newRow("backslash and backtick") << QStringLiteral("a\\b`c") << QByteArray("a\\\\\\\\b\\\\`c");
        // Percent takes no backslash, only doubling, so "100%" becomes "100%%".
        QTest::newRow("percent") << QStringLiteral("100%") << QByteArray("100%%");
    }
    void pathsAnEntryMustEscape()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, exec);
        const QString exe = makeCopy(dir->filePath(folder));
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::Written);
        // The copy's folder is made with dir->filePath, so the expected Exec value starts with the
        // temporary folder's encoded path.
        const QByteArray root = QFile::encodeName(dir->path());
        QCOMPARE(line(readAll(userEntry), "Exec"), "\"" + root + "/" + exec + "/bunzora\" %f");
    }

    void aNameNoEntryCanHold()
    {
        // A newline cannot sit inside a one-line key value, so registration reports Failed and
        // leaves no entry behind.
        const QString exe = makeCopy(dir->filePath(QStringLiteral("two\nlines")));
        QCOMPARE(platform::registerPortableCopy(kId, exe), DesktopEntry::Failed);
        QVERIFY(!QFile::exists(userEntry));
    }
};

// Runs without a GUI application, since only files and environment variables are involved.
QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "desktopentry_test.moc"
