#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "core/previews/request_queue.h"

class TstRequestQueue : public QObject {
    Q_OBJECT

    QMutex mutex_;
    QStringList ran_;

    RequestQueue::Job job(const QString& name, QSemaphore* hold = nullptr) {
        return [this, name, hold] {
            {
                const QMutexLocker lock(&mutex_);
                ran_ << name;
            }
            if (hold) hold->acquire();
        };
    }
    QStringList ran() {
        const QMutexLocker lock(&mutex_);
        return ran_;
    }

  private Q_SLOTS:
    void init() { ran_.clear(); }

    // What was asked for last runs first; what was taken back never runs.
    void newestFirstAndTakenBack() {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        RequestQueue queue(&pool);
        QSemaphore hold;
        const auto a = queue.push(job("a", &hold));
        queue.push(job("b"));
        const auto c = queue.push(job("c"));
        const auto d = queue.push(job("d"));
        const auto e = queue.push(job("e"));
        QCOMPARE(queue.running(), 1);
        QVERIFY(queue.cancel(c));
        QVERIFY(!queue.cancel(c));
        QVERIFY(queue.promote(d));
        QVERIFY(!queue.cancel(a));  // started
        QVERIFY(queue.isWaiting(e));
        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(queue.running() == 0 && queue.waiting() == 0, 30000);
        QCOMPARE(ran(), QStringList({"a", "d", "e", "b"}));
    }

    // A worker goes on to the next job by itself: a main thread busy painting
    // (here, not running its event loop at all) holds nothing up.
    void workersGoOnWithoutTheMainThread() {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        RequestQueue queue(&pool);
        for (const char* name : {"a", "b", "c"}) queue.push(job(name));
        QElapsedTimer waited;
        waited.start();
        while ((queue.running() > 0 || queue.waiting() > 0) && waited.elapsed() < 10000)
            QThread::msleep(5);
        QCOMPARE(ran(), QStringList({"a", "c", "b"}));
    }

    // Heavy jobs leave a worker free: light work behind them starts at once.
    void heavyJobsLeaveAWorker() {
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        RequestQueue queue(&pool);
        QSemaphore hold;
        queue.push(job("heavy 1", &hold), true);
        queue.push(job("heavy 2", &hold), true);
        queue.push(job("light"));
        QTRY_VERIFY_WITH_TIMEOUT(ran().contains("light"), 30000);
        QVERIFY(!ran().contains("heavy 2"));
        hold.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(ran().size(), 3, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(queue.running(), 0, 30000);
    }
};

QTEST_GUILESS_MAIN(TstRequestQueue)
#include "tst_request_queue.moc"
