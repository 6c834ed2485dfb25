// The end of a timed start-up: the first time the event loop is about to wait
// for input, every window shown so far has been laid out and painted. At that
// moment the program writes the monotonic clock (in nanoseconds) to its
// standard output, for the parent that started it, and quits.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <cstdio>
#include <ctime>

inline void reportFirstIdleAndQuit()
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto* once = new QObject(dispatcher);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, once, [once] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
        once->deleteLater();
        QObject::disconnect(QAbstractEventDispatcher::instance(), nullptr, once, nullptr);
    });
}
