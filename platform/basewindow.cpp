#include "basewindow.h"

#include <QLayout>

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
