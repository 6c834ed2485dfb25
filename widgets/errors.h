// The one guard that every event handler runs inside: it catches the error
// an operation raises (bridge::Error) and shows the default error box, so no
// exception ever crosses Qt's event loop.
#pragma once

#include "bridge/error.h"

#include <QObject>
#include <QString>
#include <exception>
#include <string>
#include <utility>

namespace widgets {

// Shows the default error box for an error that ended a command.
void reportError(const QString& message);

// Runs f; a bridge::Error it raises is shown in the default error box.
// Returns false when f raised.
template <class F>
bool guard(F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const bridge::Error& e) {
        reportError(e.message());
        return false;
    }
}

// A slot that runs a window's command (a member function without arguments)
// inside the guard.
template <class W>
auto handler(W* window, void (W::*command)())
{
    return [window, command] { guard([&] { (window->*command)(); }); };
}

// A slot that runs any callable inside the guard.
template <class F>
auto handler(F f)
{
    return [f] { guard(f); };
}

}  // namespace widgets
