// Shared set-up of the window tests: the application as the program sets it
// up, a temporary folder standing in for the executable's folder (so the
// settings file lands there), and the seams that record boxes and the end of
// the application instead of acting on them.
#pragma once

#include "TMemo.h"
#include "Unit1.h"
#include "Unit2.h"
#include "boxes.h"
#include "dialogs.h"
#include "fonts.h"
#include "inifile.h"
#include "sjis.h"
#include "system.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

struct Box {
    platform::BoxKind kind;
    QString text;
};

class WindowsFixture {
public:
    WindowsFixture()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
        QApplication::setQuitOnLastWindowClosed(false);
        platform::installFontSubstitutes();
        platform::setExecutablePathHook([this] { return dir.filePath(QStringLiteral("bunzora")); });
        platform::setBoxHook([this](platform::BoxKind k, const QString& t) { boxes.push_back({k, t}); });
        platform::setEndApplicationHook([this] { ++ends; });
    }
    ~WindowsFixture()
    {
        destroyWindows();
        platform::setExecutablePathHook({});
        platform::setBoxHook({});
        platform::setEndApplicationHook({});
    }

    // Starts the program's windows as the entry does: the main window (placed
    // and filled as it is created), then the hidden preview window; the main
    // window is shown.
    void start(bool show = true)
    {
        destroyWindows();
        new TForm1;
        new TForm2;
        if (show) {
            Form1->show();
            Form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form1));
        }
    }

    void destroyWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete Form2;
        delete Form1;
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("bunzora.ini")); }
    QString path(const QString& name) const { return dir.filePath(name); }

    static std::string bytesOf(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().toStdString();
    }
    static void writeBytes(const QString& p, const std::string& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    // Fills a field or box from Shift-JIS bytes.
    static void setField(int n, const std::string& bytes) { Form1->Edit[n - 1]->setText(sjis::decode(bytes)); }

    QTemporaryDir dir;
    std::vector<Box> boxes;
    int ends = 0;
};

// Renders a window to a PNG under the build folder, for a person to look at.
inline void renderWindow(QWidget* w, const QString& name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
