#include "core/previews/worker_pool.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace WorkerPool {

namespace {

QMutex poolsMutex;
std::atomic<bool> closingFlag{false};
QList<QThreadPool*>& pools() {
    static QList<QThreadPool*> list;
    return list;
}

// Runs while the application object still exists: queued work that has not
// started is dropped, running work finishes and posts into a live event loop.
void drainPools() {
    closingFlag = true;
    const QMutexLocker lock(&poolsMutex);
    for (QThreadPool* pool : pools()) {
        pool->clear();
        pool->waitForDone();
    }
}

}  // namespace

QThreadPool* make(const QString& name, int maxThreads) {
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(std::max(1, maxThreads));
    const QMutexLocker lock(&poolsMutex);
    if (pools().isEmpty()) qAddPostRoutine(drainPools);
    pools().append(pool);
    return pool;
}

bool closing() {
    return closingFlag;
}

void postToMain(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace WorkerPool
