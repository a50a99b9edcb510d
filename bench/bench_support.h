#pragma once

// What the benchmarks share: waiting in the event loop, and the process's memory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace bench {

// Runs the event loop until `done` holds or `ms` pass, looking every `sliceMs`.
// The thread sleeps in between, as the program's does: a loop spinning on
// processEvents() would take a core from the workers being measured.
template <typename F>
bool waitFor(F done, int ms, int sliceMs) {
    if (done()) return true;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    bool met = false;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || t.elapsed() > ms) loop.quit();
    });
    look.start(qMax(1, sliceMs));
    loop.exec();
    return met;
}

inline long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

}  // namespace bench
