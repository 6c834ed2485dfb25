#include "AboutFrm.h"

#include "colours.h"
#include "errors.h"
#include "fonts.h"
#include "jpegdecode.h"
#include "pictures.h"
#include "system.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

TAboutBox* AboutBox = nullptr;

namespace {
int closeQueries = 0;

// The window runAboutBox() is showing modally, and whether its release reached
// the event loop before ShowModal() had returned.
TAboutBox* showingModally = nullptr;
bool releaseHeld = false;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize();  // labels size themselves to their text
    platform::applyFixedColours(label);
    return label;
}
}  // namespace

TImage::TImage(QWidget* parent) : QLabel(parent) {}

void TImage::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

TAboutBox::TAboutBox(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    // Dialog border: a title bar with the close box only, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(platform::pixelFont(platform::msPGothic(), 12));
    setClientSize(298, 187);

    Panel1 = new QFrame(client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 137);
    // A lowered outer bevel around a raised inner one, on white.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    platform::applyFixedColours(Panel1);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 64, 32, 32);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(pictures::programIcon());

    Version = makeLabel(Panel1, "Version", QStringLiteral("Version:1.10"), 104, 96);
    Copyright = makeLabel(Panel1, "Copyright", QStringLiteral("(C) 2026 Bunzora Project"), 72, 112);

    OKButton = new QPushButton(QStringLiteral("OK"), client());
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 156, 75, 25);
    OKButton->setDefault(true);
    OKButton->setFocus();

    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(64, 8, 161, 49);
    Image1->setScaledContents(true);  // stretched, aspect ratio not kept
    Image1->setCursor(Qt::PointingHandCursor);
    // A logo that does not decode leaves the picture empty.
    const QImage logo = jpeg::decode(pictures::logoJpeg());
    if (!logo.isNull())
        Image1->setPixmap(QPixmap::fromImage(logo));

    Label1 = new QLabel(QStringLiteral("Bunzora"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(platform::pixelFont(QStringLiteral("Arial Black"), 21, true));
    platform::applyFixedColours(Label1);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);
    Label1->move(48, 64);
    Label1->adjustSize();

    connect(OKButton, &QPushButton::clicked, this, platform::handler(this, &TAboutBox::OKButtonClick));
    connect(Image1, &TImage::clicked, this, platform::handler(this, &TAboutBox::Image1Click));
}

TAboutBox::~TAboutBox()
{
    // Nothing may reach a destroyed window through the reference.
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::OKButtonClick(QObject*)
{
    ModalResult = 1;  // mrOk
    close();
}

void TAboutBox::Image1Click(QObject*)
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

void TAboutBox::FormCloseQuery(QObject*, bool&)
{
    ++closeQueries;
    // The may-close flag stays true. This window is the one AboutBox names
    // whenever it was opened by runAboutBox(); releasing it directly also keeps
    // a box shown some other way from releasing a window that is not closing.
    Release();
}

int TAboutBox::closeQueryCount() { return closeQueries; }

void TAboutBox::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    centreOnScreen();
}

void TAboutBox::centreOnScreen()
{
    // Centred on the screen each time it is shown, by its outer frame.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        centredFrameSize_ = frame.size();
        frame.moveCenter(s->geometry().center());
        move(frame.topLeft());
    }
}

bool TAboutBox::event(QEvent* event)
{
    // The release asked for by the close question may reach the modal loop's
    // own event processing before ShowModal() has returned, and ShowModal() still
    // uses the window after its loop ends. Hold it until runAboutBox() resumes,
    // which asks again, so the window goes only after the command has returned.
    // A window manager frames the window only after it is shown: once it is
    // active, its frame is known, and it is centred again by its real outer
    // size (once per frame size).
    if (event->type() == QEvent::WindowActivate && frameGeometry().size() != centredFrameSize_)
        centreOnScreen();
    if (event->type() == QEvent::DeferredDelete && showingModally == this) {
        releaseHeld = true;
        return true;
    }
    return TForm::event(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The default button, also when it does not hold the focus.
        OKButton->click();
        break;
    case Qt::Key_Escape:
        // The window has no cancel button: Escape does nothing.
        break;
    default:
        TForm::keyPressEvent(event);
    }
}

void runAboutBox()
{
    // Owned by the application: a top-level window with no parent, destroyed
    // through its own release when it closes.
    TAboutBox* const box = new TAboutBox(nullptr);
    AboutBox = box;
    platform::beep();
    showingModally = box;
    releaseHeld = false;
    box->ShowModal();
    showingModally = nullptr;
    if (releaseHeld)
        box->deleteLater();
}
