// Where the main window keeps the remembered values, through the real window:
// beside the executable when its folder can be written (or a settings file
// there can, which is then written in place after a backup in the user's
// state folder), otherwise in bunzora/bunzora.ini of the user's
// configuration folder, which the first store creates. Closing shows no error box either
// way, and the next run starts with the stored values. The program's folder
// is the fixture's temporary folder; "read-only" rows run as an unprivileged
// user in a child process, since root may write anywhere.
#include "tests/gui/fixture.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <sys/stat.h>

namespace {
// 著作, 圧縮, 開発 in Shift-JIS.
const std::string kHolder = "\x92\x98\x8d\xec";
const std::string kMethod = "\x88\xb3\x8f\x6b";
const std::string kEnvironment = "\x8a\x4a\x94\xad";
const std::string kStored =
    "[syoki]\r\ncyosaku=" + kHolder + "\r\nkaitou=" + kMethod + "\r\nkaihatu=" + kEnvironment + "\r\n";
const std::string kOld = "[syoki]\r\ncyosaku=old\r\nkaitou=old\r\nkaihatu=old\r\n";

enum Failure { Ok = 0, WrongLoad = 1, BoxShown = 2, NotEnded = 3 };

// One run of the program in a child: start the windows, check what was
// loaded into field 3, fill the remembered fields when asked, and close.
int runOnce(WindowsFixture& fx, const std::string& expectedHolder, bool fill)
{
    fx.boxes.clear();
    fx.ends = 0;
    fx.start();
    if (bridge::sjisqt::encode(fieldEdits()[2]->text()) != expectedHolder)
        return WrongLoad;
    if (fill) {
        WindowsFixture::setField(3, kHolder);
        WindowsFixture::setField(7, kMethod);
        WindowsFixture::setField(9, kEnvironment);
    }
    mainWindow()->close();
    QCoreApplication::processEvents();
    if (!fx.boxes.empty())
        return BoxShown;
    return fx.ends == 1 ? Ok : NotEnded;
}

void setPermissions(const QString& path, int mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};
}  // namespace

class SettingsLocationTest : public QObject {
    Q_OBJECT

private slots:
    void storesWhereTheProgramMayWrite_data();
    void storesWhereTheProgramMayWrite();
    void configFolderWithoutXdgConfigHome_data();
    void configFolderWithoutXdgConfigHome();
};

void SettingsLocationTest::storesWhereTheProgramMayWrite_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("besideFile");  // none, writable, read-only
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<bool>("expectBeside");
    QTest::newRow("writable program folder, this user") << 0700 << "none" << false << true;
    // A folder others can write is no portable copy of this user's: another
    // user could plant or read its settings file.
    QTest::newRow("program folder others can write") << 0777 << "none" << true << false;
    QTest::newRow("read-only program folder") << 0555 << "none" << true << false;
    QTest::newRow("read-only program folder and settings file") << 0555 << "read-only" << true << false;
    // A settings file someone else owns is not this user's, however writable.
    QTest::newRow("read-only program folder, another's writable settings file")
        << 0555 << "writable" << true << false;
}

void SettingsLocationTest::storesWhereTheProgramMayWrite()
{
    QFETCH(int, folderMode);
    QFETCH(QString, besideFile);
    QFETCH(bool, unprivileged);
    QFETCH(bool, expectBeside);

    WindowsFixture fx;
    QTemporaryDir config;
    setPermissions(config.path(), 0777);  // the unprivileged child may make bunzora/ in it
    const QByteArray configPath = QFile::encodeName(config.path());
    const ScopedEnv xdg("XDG_CONFIG_HOME", &configPath);
    QTemporaryDir state;
    setPermissions(state.path(), 0777);  // the unprivileged child may make bunzora/ in it
    const QByteArray statePath = QFile::encodeName(state.path());
    const ScopedEnv xdgState("XDG_STATE_HOME", &statePath);
    const QString userFile = config.path() + QStringLiteral("/bunzora/bunzora.ini");
    const QString beside = fx.settingsFile();
    if (besideFile != QLatin1String("none")) {
        WindowsFixture::writeBytes(beside, kOld);
        setPermissions(beside, besideFile == QLatin1String("writable") ? 0666 : 0444);
    }
    setPermissions(fx.dir.path(), folderMode);

    // The first run loads the file it will use: the old one beside the
    // program, or nothing.
    const std::string firstLoad = expectBeside && besideFile != QLatin1String("none") ? "old" : "";
    // A start alone loads the file it will use and makes nothing on disk:
    // the folder in the configuration folder comes with the first store.
    QCOMPARE(inChild(
                 [&] {
                     fx.start();
                     return bridge::sjisqt::encode(fieldEdits()[2]->text()) == firstLoad ? 0 : 1;
                 },
                 unprivileged),
             0);
    QVERIFY(!QFileInfo::exists(config.path() + QStringLiteral("/bunzora")));
    // A settings file the user may write in a folder the user may not is
    // written in place, after a copy of it is kept in the backup folder of
    // the user's state folder (removed once the write is done).
    QCOMPARE(inChild([&] { return runOnce(fx, firstLoad, true); }, unprivileged), int(Ok));
    const QString backups = state.path() + QStringLiteral("/bunzora/backups");
    const bool inPlace = expectBeside && folderMode == 0555;
    QCOMPARE(QFileInfo::exists(backups), inPlace);
    if (inPlace)
        QVERIFY(QDir(backups).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    if (expectBeside) {
        QCOMPARE(WindowsFixture::bytesOf(beside), kStored);
        QVERIFY(!QFileInfo::exists(config.path() + QStringLiteral("/bunzora")));
    } else {
        QCOMPARE(WindowsFixture::bytesOf(userFile), kStored);
        QCOMPARE(QFileInfo(userFile).absolutePath(), config.path() + QStringLiteral("/bunzora"));
        QCOMPARE(QFileInfo::exists(beside), besideFile != QLatin1String("none"));
        if (QFileInfo::exists(beside))
            QCOMPARE(WindowsFixture::bytesOf(beside), kOld);
    }
    // The next run starts with the stored values, from the same place.
    QCOMPARE(inChild([&] { return runOnce(fx, kHolder, false); }, unprivileged), int(Ok));
    setPermissions(fx.dir.path(), 0700);
}

// Without a usable XDG_CONFIG_HOME (unset, empty, or relative, which the
// XDG base directory rules say to ignore) the file goes to
// ~/.config/bunzora/bunzora.ini, and ~/.config is made when missing.
void SettingsLocationTest::configFolderWithoutXdgConfigHome_data()
{
    QTest::addColumn<QString>("xdgConfigHome");  // "<unset>" for no variable
    QTest::newRow("unset") << "<unset>";
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "relative/config";
}

void SettingsLocationTest::configFolderWithoutXdgConfigHome()
{
    QFETCH(QString, xdgConfigHome);
    WindowsFixture fx;
    QTemporaryDir home;
    setPermissions(home.path(), 0777);
    const QByteArray homePath = QFile::encodeName(home.path());
    const ScopedEnv homeEnv("HOME", &homePath);
    const QByteArray xdgValue = xdgConfigHome.toUtf8();
    const ScopedEnv xdg("XDG_CONFIG_HOME", xdgConfigHome == QLatin1String("<unset>") ? nullptr : &xdgValue);
    setPermissions(fx.dir.path(), 0555);

    QCOMPARE(inChild([&] { return runOnce(fx, "", true); }, true), int(Ok));
    QCOMPARE(WindowsFixture::bytesOf(home.path() + QStringLiteral("/.config/bunzora/bunzora.ini")), kStored);
    QVERIFY(!QFileInfo::exists(fx.settingsFile()));
    setPermissions(fx.dir.path(), 0700);
}

QTEST_MAIN(SettingsLocationTest)
#include "settingslocation_test.moc"
