#include "about/AboutDialog.h"

#include "about/jpegdecode.h"
#include "platform/system.h"
#include "resources/pictures.h"
#include "widgets/access.h"
#include "widgets/centring.h"
#include "widgets/colours.h"
#include "widgets/errors.h"
#include "widgets/fonts.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize();  // labels size themselves to their text
    widgets::applyFixedColours(label);
    return label;
}
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    // Dialog border: a title bar with the close box only, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(widgets::pixelFont(widgets::msPGothic(), 12));
    setFixedSize(298, 187);
    // Centred on the screen each time it is shown, by its outer frame.
    widgets::keepCentredOnScreen(this);

    contentPanel = new QFrame(this);
    contentPanel->setObjectName(QStringLiteral("Panel1"));
    contentPanel->setGeometry(8, 8, 281, 137);
    // A lowered outer bevel around a raised inner one, on white.
    contentPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    contentPanel->setLineWidth(1);
    contentPanel->setMidLineWidth(0);
    widgets::applyFixedColours(contentPanel);

    programIcon = new QLabel(contentPanel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    programIcon->setGeometry(8, 64, 32, 32);
    programIcon->setScaledContents(true);
    programIcon->setPixmap(pictures::programIcon());

    versionLabel = makeLabel(contentPanel, "Version", QStringLiteral("Version:" BUNZORA_VERSION), 104, 96);
    copyrightLabel =
        makeLabel(contentPanel, "Copyright", QStringLiteral("(C) 2026 Bunzora Project"), 72, 112);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setGeometry(111, 156, 75, 25);
    okButton->setDefault(true);
    okButton->setFocus();

    logoImage = new ClickableLabel(contentPanel);
    logoImage->setObjectName(QStringLiteral("Image1"));
    logoImage->setGeometry(64, 8, 161, 49);
    logoImage->setScaledContents(true);  // stretched, aspect ratio not kept
    logoImage->setCursor(Qt::PointingHandCursor);
    // A logo that does not decode leaves the picture empty.
    const QImage logo = jpeg::decode(pictures::logoJpeg());
    if (!logo.isNull())
        logoImage->setPixmap(QPixmap::fromImage(logo));

    productLabel = new QLabel(QStringLiteral("Bunzora"), contentPanel);
    productLabel->setObjectName(QStringLiteral("Label1"));
    productLabel->setFont(widgets::pixelFont(QStringLiteral("Arial Black"), 21, true));
    widgets::applyFixedColours(productLabel);
    QPalette blue = productLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    productLabel->setPalette(blue);
    productLabel->move(48, 64);
    productLabel->adjustSize();

    // A screen reader reads the window's text as it opens, and reaches the
    // logo (Tab from OK; Space or Enter opens the guide) by its name.
    setAccessibleDescription(
        QStringLiteral("%1 %2 %3").arg(productLabel->text(), versionLabel->text(), copyrightLabel->text()));
    logoImage->setAccessibleName(QStringLiteral("使い方ガイドを開く"));
    logoImage->setAccessibleDescription(
        QStringLiteral("Bunzoraのロゴ。Space か Enter で使い方ガイドを開きます"));
    logoImage->setToolTip(QStringLiteral("使い方ガイドを開きます"));
    setTabOrder(okButton, logoImage);
    // The default button looks the same with the focus as without it.
    widgets::drawFocusRingInside(okButton);
    okButton->setFocus();

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(logoImage, &ClickableLabel::clicked, this, widgets::handler(this, &AboutDialog::openUserGuide));
}

void AboutDialog::openUserGuide()
{
    // The browser is not waited for and a failure is not reported; the window
    // stays open.
    platform::openUrl(userGuideUrl());
}

QUrl userGuideUrl()
{
    // Beside the executable in a build; under share/bunzora in an installed
    // tree (bin/bunzora, share/bunzora/guide.html).
    const QDir dir = QFileInfo(platform::executablePath()).absoluteDir();
    const QStringList candidates = {dir.filePath(QStringLiteral("guide.html")),
                                    dir.filePath(QStringLiteral("../share/bunzora/guide.html"))};
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QUrl::fromLocalFile(QDir::cleanPath(path));
    // Not found: the browser names the file that is missing.
    return QUrl::fromLocalFile(candidates.first());
}

void AboutDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The default button, also when it does not hold the focus.
        okButton->click();
        break;
    case Qt::Key_Escape:
        // The window has no cancel button: Escape does nothing.
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void runAboutDialog(QWidget* owner)
{
    // A window of its own, modal to the whole program, transient for its
    // owner: on Wayland a dialog without one can end up behind the main
    // window, which then takes clicks and keys it cannot act on.
    auto* const box = new AboutDialog(owner);
    box->setWindowModality(Qt::ApplicationModal);
    platform::beep();
    box->exec();
    // Deleted by the event loop once the menu command has returned, not
    // inside it: the command and its callers finish with the dialog first.
    box->deleteLater();
}
