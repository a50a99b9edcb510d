#pragma once

#include <QString>
#include <QThreadPool>
#include <functional>

namespace WorkerPool {

// A thread pool that is emptied and waited for as the application object goes
// away, so no worker outlives what its results are delivered to. Call on the
// main thread once the application object exists; the pool lives until the
// process ends.
QThreadPool* make(const QString& name, int maxThreads);

// True once the application object has begun to go away.
bool closing();

// Runs `work` on the main thread in a later turn of its event loop. Any thread.
void postToMain(std::function<void()> work);

}  // namespace WorkerPool
