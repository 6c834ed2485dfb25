// What a screen reader and a keyboard user get from the windows: names,
// labelled-by relations, descriptions and key bindings through Qt's
// accessibility interface, the separator's shortcut and F1, the beep and the
// words at the field limit with no accessible event for a refused character,
// the notices after create and the other commands, the about window's text
// and logo, and focus that shows at 3:1 in light and dark palettes.
#include "about/AboutDialog.h"
#include "tests/common/darkpalette.h"
#include "tests/gui/fixture.h"
#include "widgets/access.h"
#include "widgets/textfit.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The accessible events sent while it lives, as (kind, object) pairs. Qt
// hands events on only while a screen reader bridge is active (never on the
// offscreen platform): where none is, active() is false and the checks of
// events are left to the run over the real bus.
class EventLog {
public:
    EventLog()
    {
        QAccessible::setActive(true);
        log() = this;
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            if (!log())
                return;
            log()->events.push_back({e->type(), e->object()});
            if (e->type() == QAccessible::TextInserted)
                log()->inserted.append(static_cast<QAccessibleTextInsertEvent*>(e)->textInserted());
        });
    }
    ~EventLog()
    {
        QAccessible::installUpdateHandler(nullptr);
        log() = nullptr;
    }
    static bool active() { return QAccessible::isActive(); }
    bool has(QAccessible::Event kind, const QObject* object) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const auto& e) { return e.first == kind && e.second == object; });
    }
    std::vector<std::pair<QAccessible::Event, QObject*>> events;
    QStringList inserted;  // the texts of the insertions, in order

private:
    static EventLog*& log()
    {
        static EventLog* l = nullptr;
        return l;
    }
};

QAccessibleInterface* accessible(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// The objects that label o, through the relations a screen reader reads (the
// labelled-by relation over AT-SPI).
QList<QObject*> labelledBy(QObject* o)
{
    QList<QObject*> labels;
    for (const auto& [iface, relation] : accessible(o)->relations(QAccessible::Label))
        labels.append(iface->object());
    return labels;
}

// The contrast ratio of two colours, as WCAG defines it (1 to 21).
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void typeKey(QWidget* w, QChar ch)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

class AccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;
    int beeps = 0;
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }

private slots:
    void init()
    {
        beeps = 0;
        opened.clear();
        platform::setBeepHook([this] { ++beeps; });
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        fx = std::make_unique<WindowsFixture>();
        fx->start();
        // On the accessibility bus (tests/access/on-a11y-bus.sh) the events
        // must be checked, not passed over.
        if (qEnvironmentVariableIsSet("BUNZORA_A11Y_BUS"))
            QTRY_VERIFY(QAccessible::isActive());
    }
    void cleanup()
    {
        fx.reset();
        platform::setBeepHook({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void spokenNames_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("half-width padding")
            << QStringLiteral("【ソ  フト  名】") << QStringLiteral("ソフト名");
        QTest::newRow("full-width padding") << QStringLiteral("【用　　　途】") << QStringLiteral("用途");
        QTest::newRow("none") << QStringLiteral("【バージョン】") << QStringLiteral("バージョン");
    }
    void spokenNames()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(widgets::spokenName(caption), name);
    }

    // Every field and the explanation box: named after its panel, labelled by
    // it; the preview box and the preview window named in Japanese.
    void namesAndRelations()
    {
        const QStringList names = {QStringLiteral("ソフト名"), QStringLiteral("バージョン"),
                                   QStringLiteral("著作権者"), QStringLiteral("用途"),
                                   QStringLiteral("動作環境"), QStringLiteral("最終更新日"),
                                   QStringLiteral("解凍方法"), QStringLiteral("種別"),
                                   QStringLiteral("開発環境"), QStringLiteral("その他説明")};
        const auto edits = fieldEdits();
        std::vector<QWidget*> controls(edits.begin(), edits.end());
        controls.push_back(explanationBox());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QAccessibleInterface* a = accessible(controls[i]);
            QCOMPARE(a->text(QAccessible::Name), names[int(i)]);
            QCOMPARE(labelledBy(controls[i]), QList<QObject*>{labelPanels()[i]});
        }
        QCOMPARE(accessible(previewWindow()->previewBox)->text(QAccessible::Name),
                 QStringLiteral("説明書のプレビュー"));
        QCOMPARE(previewWindow()->windowTitle(), QStringLiteral("プレビュー"));
        // The symbol buttons read their hints as descriptions.
        for (QPushButton* b : insertButtons())
            QCOMPARE(accessible(b)->text(QAccessible::Description), b->toolTip());
    }

    // The separator's shortcut: its key binding, in its hint, and it inserts
    // from a field without the button entering the Tab order.
    void separatorShortcut()
    {
        auto* separator = control<QPushButton>(QStringLiteral("Button1"));
        QCOMPARE(separator->focusPolicy(), Qt::ClickFocus);
        QAccessibleActionInterface* actions = accessible(separator)->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList{QKeySequence(Qt::CTRL | Qt::Key_L).toString(QKeySequence::NativeText)});
        QVERIFY(separator->toolTip().contains(QStringLiteral("Ctrl+L")));

        fieldEdits()[0]->setFocus();
        QTest::keyClick(fieldEdits()[0], Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(explanationBox()->textBytes(), std::string(64, '-') + "\r\n");
        QCOMPARE(QApplication::focusWidget(), explanationBox());
    }

    void f1OpensTheGuide()
    {
        fieldEdits()[3]->setFocus();
        QTest::keyClick(fieldEdits()[3], Qt::Key_F1);
        QCOMPARE(opened, QList<QUrl>{userGuideUrl()});
    }

    // A key refused at 46 bytes beeps and reaches no screen reader; a key that
    // fits is reported and does not beep.
    void byteLimitBeepsSilently()
    {
        QLineEdit* e = fieldEdits()[0];
        e->setFocus();
        widgets::setFieldText(e, QString(45, u'a'));
        e->end(false);
        {
            EventLog log;
            typeKey(e, u'b');
            QCOMPARE(beeps, 0);
            QVERIFY(!log.active() || log.has(QAccessible::TextInserted, e));
        }
        QCOMPARE(shownNotice(mainWindow()), QString());
        {
            EventLog log;
            typeKey(e, u'c');
            QCOMPARE(shownNotice(mainWindow()), QStringLiteral("46バイトまでです。"));
            // Told once while the field keeps the focus.
            hideNotice(mainWindow());
            typeKey(e, u'漢');
            QCOMPARE(shownNotice(mainWindow()), QString());
            QCOMPARE(e->text(), QString(45, u'a') + u'b');
            QCOMPARE(beeps, 2);
            QVERIFY(!log.has(QAccessible::TextInserted, e));
            QVERIFY(!log.has(QAccessible::TextRemoved, e));
            QVERIFY(!log.has(QAccessible::TextUpdated, e));
        }
        // A character that fits in place of the selection is typed.
        e->setSelection(0, 1);
        typeKey(e, u'z');
        QCOMPARE(e->text(), u'z' + QString(44, u'a') + u'b');
        QCOMPARE(beeps, 2);
        // A double-byte character where one byte is left: refused.
        // Entered again, the field tells its limit again.
        fieldEdits()[1]->setFocus();
        e->setFocus();
        widgets::setFieldText(e, QString(45, u'a'));
        e->end(false);
        typeKey(e, u'漢');
        QCOMPARE(beeps, 3);
        QCOMPARE(e->text(), QString(45, u'a'));
        QCOMPARE(shownNotice(mainWindow()), QStringLiteral("46バイトまでです。"));
    }

    // What the input method commits and what a paste brings (by its keys,
    // the context menu, a middle click or a drop) is cut to what fits before
    // the field sees it: the field holds it, a screen reader hears only that,
    // and the cut beeps. A pasted line break ends the text without a beep, as
    // the field holds one line. A middle click and a drop put the text where
    // they point: here at the field's start. A cut is told with what was
    // kept.
    void commitsAndPastesAtTheLimit()
    {
        enum Way { Commit, PasteKey, MenuPaste, MiddleClick, Drop };
        struct Case {
            const char* name;
            Way way;
            QString before;
            QString incoming;
            QString kept;
            int beeps;
        };
        const QString a44(44, u'a');
        const QString keptXy = QStringLiteral("「xy」まで入れました。46バイトまでです。");
        const QString keptKan = QStringLiteral("「漢」まで入れました。46バイトまでです。");
        const QString keptNone = QStringLiteral("入りません。46バイトまでです。");
        const std::vector<Case> cases = {
            {"commit that fits", Commit, a44, QStringLiteral("漢"), QStringLiteral("漢"), 0},
            {"commit cut to one character", Commit, a44, QStringLiteral("xy漢"), QStringLiteral("xy"), 1},
            {"commit of which nothing fits", Commit, a44 + u'a', QStringLiteral("漢字"), QString(), 1},
            {"paste that fits", PasteKey, a44, QStringLiteral("xy"), QStringLiteral("xy"), 0},
            {"paste cut at the limit", PasteKey, a44, QStringLiteral("漢字"), QStringLiteral("漢"), 1},
            {"paste ended at its line break", PasteKey, QString(), QStringLiteral("one\ntwo"),
             QStringLiteral("one"), 0},
            {"paste of which nothing fits", PasteKey, a44 + u'a', QStringLiteral("漢"), QString(), 1},
            {"context menu paste cut", MenuPaste, a44, QStringLiteral("漢字"), QStringLiteral("漢"), 1},
            {"middle click paste cut", MiddleClick, a44, QStringLiteral("xy漢"), QStringLiteral("xy"), 1},
            {"drop that fits", Drop, a44, QStringLiteral("xy"), QStringLiteral("xy"), 0},
            {"drop cut", Drop, a44, QStringLiteral("xy漢"), QStringLiteral("xy"), 1},
        };
        QLineEdit* e = fieldEdits()[0];
        e->setFocus();
        const QPoint start(2, e->height() / 2);
        const std::map<std::string, QString> told = {
            {"commit cut to one character", keptXy},
            {"commit of which nothing fits", keptNone},
            {"paste cut at the limit", keptKan},
            {"paste of which nothing fits", keptNone},
            {"context menu paste cut", keptKan},
            {"middle click paste cut", keptXy},
            {"drop cut", keptXy},
        };
        for (const Case& c : cases) {
            if (c.way == MiddleClick && !QApplication::clipboard()->supportsSelection())
                continue;  // no selection to paste on this platform
            hideNotice(mainWindow());
            widgets::setFieldText(e, c.before);
            e->end(false);
            beeps = 0;
            EventLog log;
            switch (c.way) {
            case Commit: {
                QInputMethodEvent preedit(c.incoming, {});
                QApplication::sendEvent(e, &preedit);
                QInputMethodEvent commit;
                commit.setCommitString(c.incoming);
                QApplication::sendEvent(e, &commit);
                break;
            }
            case PasteKey:
                QApplication::clipboard()->setText(c.incoming);
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                break;
            case MenuPaste: {
                QApplication::clipboard()->setText(c.incoming);
                QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, start, e->mapToGlobal(start));
                QApplication::sendEvent(e, &menuKey);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY2(menu, c.name);
                const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
                QAction* pasteItem = nullptr;
                for (QAction* a : menu->actions())
                    if (a->text().section(u'\t', 0, 0) == paste)
                        pasteItem = a;
                QVERIFY2(pasteItem, c.name);
                pasteItem->trigger();
                menu->close();
                break;
            }
            case MiddleClick:
                QApplication::clipboard()->setText(c.incoming, QClipboard::Selection);
                QTest::mouseClick(e, Qt::MiddleButton, {}, start);
                break;
            case Drop: {
                QMimeData data;
                data.setText(c.incoming);
                // A drop goes to the widget that accepted the drag's entry.
                QDragEnterEvent enter(start, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(e, &enter);
                QDropEvent drop(start, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(e, &drop);
                break;
            }
            }
            const bool atStart = c.way == MiddleClick || c.way == Drop;
            QVERIFY2(e->text() == (atStart ? c.kept + c.before : c.before + c.kept), c.name);
            QVERIFY2(beeps == c.beeps, c.name);
            QVERIFY2(!log.active() || log.inserted.join(QString()) == c.kept, c.name);
            const auto t = told.find(c.name);
            QVERIFY2(shownNotice(mainWindow()) == (t == told.end() ? QString() : t->second),
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, shownNotice(mainWindow()))));
        }
    }

    // After create a notice tells a screen reader so, the focus staying in
    // the main window; a second create is told again while the first notice
    // still shows.
    void createIsAnnounced()
    {
        for (int round = 1; round <= 2; ++round) {
            EventLog log;
            createButton()->click();
            auto* notice = control<QWidget>(QStringLiteral("notice"));
            QVERIFY(notice);
            QVERIFY(notice->isVisible());
            QVERIFY(notice->size().isEmpty());
            QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
            QCOMPARE(accessible(notice)->role(), QAccessible::Notification);
            QVERIFY(accessible(notice)
                        ->text(QAccessible::Name)
                        .startsWith(QStringLiteral("説明書を作成しました")));
            QVERIFY(!log.active() || log.has(QAccessible::ObjectShow, notice));
            // Its message is not sent as a name change of its own.
            QVERIFY(!log.has(QAccessible::NameChanged, notice));
            QCOMPARE(QApplication::focusWidget(), explanationBox());
        }
    }

    // Each command says what it did: the insertions (by their keys, as a
    // keyboard user presses them), which take the keyboard to the
    // explanation box before the text goes in; an open and a save with the
    // file's name.
    void commandResultsAreTold()
    {
        platform::setTodayHook([] { return QDate(2024, 3, 5); });
        struct Case {
            const char* name;
            std::function<void()> run;
            QString told;
        };
        const QString readme = fx->path(QStringLiteral("既存.txt"));
        WindowsFixture::writeBytes(readme, label(1) + "Tool\r\n" + kSep + "\r\nabc\r\n" + kSig);
        const auto press = [](QPushButton* b) {
            return [b] {
                fieldEdits()[2]->setFocus();
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
            };
        };
        const std::vector<Case> cases = {
            {"■ by Space", press(insertButtons()[0]), QStringLiteral("■を挿入しました。")},
            {"【】 by Space", press(insertButtons()[2]), QStringLiteral("【】を挿入しました。")},
            {"date by Space", press(insertButtons()[4]), QStringLiteral("2024/03/05を挿入しました。")},
            {"separator by Ctrl+L",
             [] {
                 fieldEdits()[0]->setFocus();
                 QTest::keyClick(fieldEdits()[0], Qt::Key_L, Qt::ControlModifier);
             },
             QStringLiteral("仕切線を挿入しました。")},
            {"open", [&] { WindowsFixture::open(readme); }, QStringLiteral("「既存.txt」を開きました。")},
        };
        bool focusedBeforeInsert = true;
        connect(explanationBox(), &QPlainTextEdit::textChanged, this,
                [&] { focusedBeforeInsert = focusedBeforeInsert && explanationBox()->hasFocus(); });
        for (const Case& c : cases) {
            hideNotice(mainWindow());
            focusedBeforeInsert = true;
            EventLog log;
            c.run();
            // A shortcut presses its button after a short animation.
            QTRY_VERIFY2(shownNotice(mainWindow()) == c.told,
                         qPrintable(QStringLiteral("%1: %2").arg(c.name, shownNotice(mainWindow()))));
            QVERIFY2(focusedBeforeInsert, c.name);
            QCOMPARE(QApplication::focusWidget(), explanationBox());
            if (!log.active())
                continue;
            // As a screen reader hears it: the notice shows; an insertion
            // comes after the focus has moved to the box.
            QVERIFY2(log.has(QAccessible::ObjectShow,
                             explanationBox()->window()->findChild<QWidget*>(QStringLiteral("notice"),
                                                                             Qt::FindDirectChildrenOnly)),
                     c.name);
            const auto at = [&](QAccessible::Event kind) {
                const auto it = std::find_if(log.events.begin(), log.events.end(), [&](const auto& e) {
                    return e.first == kind && e.second == explanationBox();
                });
                return it - log.events.begin();
            };
            if (c.told.endsWith(QStringLiteral("を挿入しました。")))
                QVERIFY2(at(QAccessible::Focus) < at(QAccessible::TextInserted), c.name);
        }
        disconnect(explanationBox(), nullptr, this, nullptr);
        platform::setTodayHook({});

        // The save is told in the preview's window, whose box a screen
        // reader reads again after the dialog.
        createButton()->click();
        WindowsFixture::save(fx->path(QStringLiteral("保存先.txt")));
        QCOMPARE(shownNotice(previewWindow()->window()), QStringLiteral("「保存先.txt」に保存しました。"));
        QVERIFY(fx->boxes.empty());
    }

    // Quitting with the form kept in a draft: while a screen reader listens
    // (the run over the real bus), the window stays with the last word shown
    // and takes no keys, until the words are fetched (here through the same
    // interface the bus calls) or, when nothing fetches them, four seconds
    // have passed; the program then ends. With none listening it ends at once.
    void lastWordOutlivesTheWindowForAScreenReader_data()
    {
        QTest::addColumn<bool>("fetched");
        QTest::newRow("words fetched") << true;
        QTest::newRow("nothing fetches them") << false;
    }
    void lastWordOutlivesTheWindowForAScreenReader()
    {
        QFETCH(bool, fetched);
        const QString lastWord = QStringLiteral("終了します。内容は前回の内容に残しました。");
        QLineEdit* field = fieldEdits()[2];
        field->setFocus();
        WindowsFixture::setField(3, "kept");
        if (!widgets::screenReaderListening()) {
            QVERIFY(mainWindow()->close());
            QCOMPARE(fx->ends, 1);
            QCOMPARE(shownNotice(mainWindow()), lastWord);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!mainWindow()->close());
        QVERIFY(mainWindow()->isVisible());
        // Keys typed meanwhile go nowhere, and a second close changes nothing.
        QTest::keyClicks(field, QStringLiteral("lost"));
        QCOMPARE(field->text(), QStringLiteral("kept"));
        QVERIFY(!mainWindow()->close());
        QTest::qWait(500);
        QCOMPARE(fx->ends, 0);
        // Reading the notice's name is what a screen reader's fetch does.
        if (fetched) {
            QCOMPARE(shownNotice(mainWindow()), lastWord);
            QTRY_COMPARE_WITH_TIMEOUT(fx->ends, 1, 1500);
            QVERIFY(clock.elapsed() < 3000);
        } else {
            QTest::qWait(2000);
            QCOMPARE(fx->ends, 0);
            QTRY_COMPARE_WITH_TIMEOUT(fx->ends, 1, 3000);
            QCOMPARE(shownNotice(mainWindow()), lastWord);
        }
        QVERIFY(!mainWindow()->isVisible());
        QTest::qWait(500);
        QCOMPARE(fx->ends, 1);
    }

    // The about window's text is its description, read as it opens; the logo
    // is reached by Tab, named, and Space or Enter opens the guide.
    void aboutWindow()
    {
        AboutDialog box;
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        const QString description = accessible(&box)->text(QAccessible::Description);
        QVERIFY(description.contains(QStringLiteral("Bunzora")));
        QVERIFY(description.contains(box.versionLabel->text()));
        QVERIFY(description.contains(QStringLiteral("(C) 2026")));
        QCOMPARE(accessible(box.logoImage)->text(QAccessible::Name), QStringLiteral("使い方ガイドを開く"));
        // A link a screen reader can press, as a click does.
        QCOMPARE(accessible(box.logoImage)->role(), QAccessible::Link);
        QAccessibleActionInterface* actions = accessible(box.logoImage)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, QList<QUrl>{userGuideUrl()});

        QCOMPARE(QApplication::focusWidget(), box.okButton);
        QTest::keyClick(box.okButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box.logoImage);
        QTest::keyClick(box.logoImage, Qt::Key_Space);
        QTest::keyClick(box.logoImage, Qt::Key_Return);
        QCOMPARE(opened, (QList<QUrl>{userGuideUrl(), userGuideUrl(), userGuideUrl()}));
        QVERIFY(box.isVisible());
    }

    // A readme saved as UTF-8: one question; no leaves the window as it was,
    // yes fills it, and the file is not written either way.
    void unicodeReadmeOpensAfterOneQuestion()
    {
        const QByteArray utf8 =
            (bridge::sjisqt::decode(readme::kFields[0].label) + QStringLiteral("漢字\r\n") +
             bridge::sjisqt::decode(readme::kSeparatorLine) + QStringLiteral("\r\nabc\r\n\r\n") +
             bridge::sjisqt::decode(readme::kSignatureLine))
                .toUtf8();
        const QString file = fx->path(QStringLiteral("utf8.txt"));
        WindowsFixture::writeBytes(file, utf8.toStdString());
        QStringList questions;
        bool answer = false;
        widgets::setQuestionHook([&](const QString& q) {
            questions.append(q);
            return answer;
        });
        fieldEdits()[0]->setText(QStringLiteral("before"));
        WindowsFixture::open(file);
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("UTF-8")));
        QCOMPARE(fieldEdits()[0]->text(), QStringLiteral("before"));
        QVERIFY(fx->boxes.empty());

        answer = true;
        WindowsFixture::open(file);
        widgets::setQuestionHook({});
        QCOMPARE(questions.size(), 2);
        QCOMPARE(fieldEdits()[0]->text(), QStringLiteral("漢字"));
        QCOMPARE(shownNotice(mainWindow()), QStringLiteral("「utf8.txt」をUTF-8から変換して開きました。"));
        QCOMPARE(explanationBox()->textBytes(), "abc\r\n\r\n" + std::string(readme::kSignatureLine));
        QCOMPARE(WindowsFixture::bytesOf(file), utf8.toStdString());
        QVERIFY(fx->boxes.empty());
    }

    // The focused insertion button's ring: drawn whole inside the button, at
    // least 3:1 against the face it is drawn on, in a light and a dark theme.
    void focusRingVisible_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void focusRingVisible()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark) {
            QApplication::setPalette(darkPalette());
            fx->start();
        }
        QPushButton* b = insertButtons()[1];
        const int y = 3;  // the ring's top edge
        const auto ringContrast = [&] {
            const QImage shot = b->grab().toImage();
            double best = 1;
            for (int x = 4; x + 1 < shot.width() - 4; ++x)
                best = std::max(best, contrast(shot.pixelColor(x, y), shot.pixelColor(x + 1, y)));
            return best;
        };
        const double unfocused = ringContrast();
        b->setFocus();
        QCoreApplication::processEvents();
        const double focused = ringContrast();
        QApplication::setPalette(before);
        QVERIFY2(focused >= 3.0, qPrintable(QString::number(focused)));
        QVERIFY2(unfocused < 1.5, qPrintable(QString::number(unfocused)));
    }

    // The explanation and preview boxes draw a frame while they hold the
    // focus, not only the caret.
    void textBoxesShowTheirFocus()
    {
        for (TextBox* box : {explanationBox(), previewWindow()->previewBox}) {
            box->window()->show();
            box->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box->window()));
            QWidget* other = box == explanationBox() ? static_cast<QWidget*>(fieldEdits()[0])
                                                     : previewWindow()->saveButton;
            other->setFocus();
            QCoreApplication::processEvents();
            const QColor before = box->grab().toImage().pixelColor(box->frameWidth(), box->height() / 2);
            box->setFocus();
            QCoreApplication::processEvents();
            const QColor after = box->grab().toImage().pixelColor(box->frameWidth(), box->height() / 2);
            QVERIFY2(after == box->palette().color(QPalette::Highlight),
                     qPrintable(box->window()->objectName() + (box->hasFocus() ? " focused" : " unfocused")));
            QVERIFY(before != after);
        }
    }

    // Every control the keyboard reaches shows its focus at 3:1 or more:
    // enough pixels for a ring as long as the control's shorter side change
    // to a colour at least 3:1 from what they were, in the light palette, the
    // tests' dark one and a dark scheme whose highlight is nearly as dark as
    // its backgrounds (as qt6ct's "darker" has it). Run at scale 1 and 2.
    void focusShowsAtThreeToOne_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QApplication::style()->standardPalette();
        QTest::newRow("dark") << darkPalette();
        QPalette darker;
        darker.setColor(QPalette::Window, QColor(0x42, 0x42, 0x42));
        darker.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        darker.setColor(QPalette::Base, QColor(0x33, 0x33, 0x33));
        darker.setColor(QPalette::AlternateBase, QColor(0x3a, 0x3a, 0x3a));
        darker.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        darker.setColor(QPalette::Button, QColor(0x4a, 0x4a, 0x4a));
        darker.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
        darker.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
        darker.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3a));
        darker.setColor(QPalette::Dark, QColor(0x26, 0x26, 0x26));
        darker.setColor(QPalette::Shadow, QColor(0x16, 0x16, 0x16));
        darker.setColor(QPalette::Highlight, QColor(0x12, 0x3e, 0x66));
        darker.setColor(QPalette::HighlightedText, QColor(0xf0, 0xf0, 0xf0));
        QTest::newRow("qt6ct darker") << darker;
    }
    void focusShowsAtThreeToOne()
    {
        QFETCH(QPalette, palette);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(palette);
        fx->start();
        // How many pixels change between the two pictures to a colour at
        // least 3:1 from the one they had, and the highest such ratio.
        const auto compare = [](const QImage& plain, const QImage& focused, const QString& name) {
            int strong = 0;
            double best = 1;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x) {
                    const double c = contrast(plain.pixelColor(x, y), focused.pixelColor(x, y));
                    best = std::max(best, c);
                    strong += c >= 3.0;
                }
            // A ring at least as long as the control's shorter side.
            const int needed = std::min(plain.width(), plain.height());
            qInfo("%s: %d pixels at 3:1 or more (best %.2f:1), %d needed", qPrintable(name), strong, best,
                  needed);
            QVERIFY2(strong >= needed, qPrintable(name));
        };
        const auto measure = [&](QWidget* control, QWidget* elsewhere) {
            control->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(control->window()));
            elsewhere->setFocus();
            QCoreApplication::processEvents();
            const QImage plain = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            compare(plain, control->grab().toImage(), control->objectName());
        };

        // The menu bar's item after Alt+F and Esc: its menu closed, the
        // keyboard on the item. (Taken at once: the offscreen platform
        // leaves the closed menu the active window, and activating the main
        // window again would end the keyboard's stay on the menu bar.)
        QMenuBar* bar = mainWindow()->menuBar();
        const QImage plainBar = bar->grab().toImage();
        QTest::keyClick(mainWindow(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(bar->hasFocus());
        QVERIFY(bar->activeAction());
        compare(plainBar, bar->grab().toImage(), bar->objectName());

        createButton()->click();
        measure(fieldEdits()[0], fieldEdits()[1]);
        // For the eye: a focused field, and the preview's 保存 and OK below.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        renderWindow(mainWindow(), QStringLiteral("focus-field-") + tag);
        measure(explanationBox(), fieldEdits()[0]);
        measure(insertButtons()[1], fieldEdits()[0]);
        measure(previewWindow()->previewBox, previewWindow()->saveButton);
        measure(previewWindow()->saveButton, previewWindow()->previewBox);
        renderWindow(previewWindow(), QStringLiteral("focus-save-") + tag);
        AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        measure(about.okButton, about.logoImage);
        renderWindow(&about, QStringLiteral("focus-ok-") + tag);
        QApplication::setPalette(before);
    }

    // The insertion button with the focus is drawn above its neighbours.
    // While a screen reader listens, Qt's bridge sends each held key again
    // (not spontaneous) after shortcuts have acted: the Alt of Alt+F then
    // reaches the menu Alt+F opened, and must not close it. An Alt pressed
    // while the menu is open still closes it.
    void lateAltLeavesTheMenuOpen()
    {
        mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        QMenu* menu = fileMenu();
        menu->popup(mainWindow()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(menu->isVisible());
        QKeyEvent late(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(menu, &late);
        QKeyEvent lateRelease(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(menu, &lateRelease);
        QTest::qWait(50);
        QVERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Alt);
        QTRY_VERIFY(!menu->isVisible());
    }

    void focusedButtonOnTop()
    {
        const auto buttons = insertButtons();
        buttons[2]->setFocus();
        const QObjectList siblings = buttons[2]->parentWidget()->children();
        QVERIFY(siblings.indexOf(buttons[2]) > siblings.indexOf(buttons[1]));
        QVERIFY(siblings.indexOf(buttons[2]) > siblings.indexOf(buttons[3]));
        QCOMPARE(buttons[2]->geometry(), QRect(56, 416, 25, 25));
    }
};

QTEST_MAIN(AccessTest)
#include "access_test.moc"
