// The baseline of the start-up: a plain Qt Widgets program that builds the
// same controls as the program's two windows (the menu bar with its four
// items, ten label panels, nine one-line fields, the explanation box, nine
// push buttons; the hidden preview window with its box and button), with the
// same texts, fonts and places, and shows the main window, ending at the
// first idle moment of the event loop. What it leaves out is the program's
// own work: no settings file, no validators, no pictures, no drafts.
#include "bench/idle.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QFont pixelFont(const char* family, int pixels, bool bold = false)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

const char* const kLabels[] = {"【ソ フト 名】", "【バージョン】", "【著作権　者】", "【用　　　途】",
                               "【動作　環境】", "【最終更新日】", "【解凍　方法】", "【種　　　別】",
                               "【開発　環境】", "【その他説明】"};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    const QFont gothic = pixelFont("ＭＳ ゴシック", 12);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Bunzora"));
    main.setFont(pixelFont("ＭＳ Ｐゴシック", 12));
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("開く(&O)"));
    file->addSeparator();
    file->addAction(QStringLiteral("終了(&X)"));
    main.menuBar()->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    auto* area = new QWidget;
    area->setFixedSize(443, 476);
    main.setCentralWidget(area);

    for (int i = 0; i < 10; ++i) {
        auto* panel = new QLabel(QString::fromUtf8(kLabels[i]), area);
        panel->setGeometry(8, i < 9 ? 4 + 28 * i : 256, 81, 20);
        panel->setFont(gothic);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        if (i < 9) {
            auto* edit = new QLineEdit(area);
            edit->setGeometry(100, 4 + 28 * i, 335, 20);
            edit->setFont(gothic);
        }
    }
    auto* explanation = new QPlainTextEdit(area);
    explanation->setGeometry(8, 284, 425, 121);
    explanation->setFont(pixelFont("ＭＳ ゴシック", 11));
    const struct {
        const char* text;
        QRect place;
    } buttons[] = {
        {"■", {8, 416, 25, 25}},          {"●", {32, 416, 25, 25}},     {"【 】", {56, 416, 25, 25}},
        {"※", {80, 416, 25, 25}},         {"日付", {104, 416, 33, 25}}, {"Ver", {136, 416, 25, 25}},
        {"仕切線挿入", {8, 448, 73, 21}}, {"作成", {280, 448, 69, 21}}, {"閉じる", {360, 448, 73, 21}}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), area);
        button->setGeometry(b.place);
    }

    QMainWindow preview;
    preview.setWindowTitle(QStringLiteral("Preview"));
    auto* previewArea = new QWidget;
    previewArea->setFixedSize(443, 342);
    preview.setCentralWidget(previewArea);
    auto* previewBox = new QPlainTextEdit(previewArea);
    previewBox->setGeometry(8, 8, 425, 297);
    previewBox->setFont(pixelFont("ＭＳ ゴシック", 11));
    (new QPushButton(QStringLiteral("保存"), previewArea))->setGeometry(8, 316, 73, 21);

    main.move(0, 0);
    main.show();
    reportFirstIdleAndQuit();
    return QApplication::exec();
}
