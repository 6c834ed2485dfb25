#include "TForm.h"

#include "errors.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLayout>
#include <QPointer>

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    setCentralWidget(client_);
    client_->setObjectName(QStringLiteral("client"));
    // Fixed single border: system menu and minimize, no maximize, no resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void TForm::setClientSize(int w, int h)
{
    client_->setFixedSize(w, h);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::showInactive()
{
    // Read when the window is mapped: the window manager is told not to
    // focus it, and Qt asks for no activation of its own.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

int TForm::ShowModal()
{
    ModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TForm::closed, &loop, &QEventLoop::quit);
    Show();
    // The window may be released (and destroyed) by the time the loop ends.
    QPointer<TForm> self(this);
    loop.exec();
    if (!self)
        return 0;
    setWindowModality(Qt::NonModal);
    return ModalResult;
}

void TForm::Release()
{
    if (releaseRequested_)
        return;
    releaseRequested_ = true;
    deleteLater();
}

void TForm::FormCloseQuery(QObject*, bool&) {}

void TForm::FormClose(QObject*, TCloseAction&) {}

void TForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    if (!platform::guard([&] { FormCloseQuery(this, canClose); }) || !canClose) {
        event->ignore();
        return;
    }
    TCloseAction action = defaultCloseAction();
    if (!platform::guard([&] { FormClose(this, action); }) || action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
    if (action == TCloseAction::caFree)
        Release();
    emit closed();
}
