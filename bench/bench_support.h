#pragma once

// What the benchmarks share: waiting in the event loop, and the process's memory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

namespace bench {

// Runs the event loop until `done` holds or `ms` pass; events are handled in
// slices of `sliceMs`, which bounds how late a finish is seen.
template <typename F>
bool waitFor(F done, int ms, int sliceMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

inline long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

}  // namespace bench
