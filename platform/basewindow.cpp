#include "basewindow.h"

#include "errors.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLayout>
#include <QPointer>

BaseWindow::BaseWindow(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    setCentralWidget(client_);
    client_->setObjectName(QStringLiteral("client"));
    // Fixed single border: system menu and minimize, no maximize, no resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void BaseWindow::setClientSize(int w, int h)
{
    client_->setFixedSize(w, h);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void BaseWindow::showActive()
{
    show();
    raise();
    activateWindow();
}

void BaseWindow::showInactive()
{
    // Read when the window is mapped: the window manager is told not to
    // focus it, and Qt asks for no activation of its own.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

int BaseWindow::execModal()
{
    modalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &BaseWindow::closed, &loop, &QEventLoop::quit);
    showActive();
    // The window may be released (and destroyed) by the time the loop ends.
    QPointer<BaseWindow> self(this);
    loop.exec();
    if (!self)
        return 0;
    setWindowModality(Qt::NonModal);
    return modalResult;
}

void BaseWindow::release()
{
    if (releaseRequested_)
        return;
    releaseRequested_ = true;
    deleteLater();
}

void BaseWindow::queryClose(bool&) { }

void BaseWindow::onClose(CloseAction&) { }

void BaseWindow::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    if (!platform::guard([&] { queryClose(canClose); }) || !canClose) {
        event->ignore();
        return;
    }
    CloseAction action = defaultCloseAction();
    if (!platform::guard([&] { onClose(action); }) || action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    if (action == CloseAction::Free)
        release();
    emit closed();
}
