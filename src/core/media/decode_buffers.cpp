#include "core/media/decode_buffers.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace DecodeBuffers {

namespace {

struct Pool {
    QMutex mutex;
    QList<QImage> kept;
    quint64 generation = 0;
    int limit = kKept;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

Buffer take() {
    Pool& p = pool();
    const QMutexLocker lock(&p.mutex);
    Buffer b{{}, p.generation};
    if (!p.kept.isEmpty()) b.image = p.kept.takeLast();
    return b;
}

void give(Buffer buffer) {
    // Shared with the picture handed out (one that needed no shrinking): a later
    // decode into it would copy it first, so it is no use kept.
    if (buffer.image.isNull() || !buffer.image.isDetached()) return;
    Pool& p = pool();
    QImage dropped;  // freed outside the lock
    const QMutexLocker lock(&p.mutex);
    if (buffer.generation != p.generation || p.kept.size() >= p.limit) {
        dropped = std::move(buffer.image);
        return;
    }
    p.kept.push_back(std::move(buffer.image));
}

void setKept(int count) {
    release();
    Pool& p = pool();
    const QMutexLocker lock(&p.mutex);
    p.limit = std::max(count, 0);
}

void release() {
    Pool& p = pool();
    QList<QImage> dropped;
    {
        const QMutexLocker lock(&p.mutex);
        ++p.generation;
        dropped.swap(p.kept);
    }
}

qint64 keptBytes() {
    Pool& p = pool();
    const QMutexLocker lock(&p.mutex);
    qint64 bytes = 0;
    for (const QImage& image : p.kept) bytes += image.sizeInBytes();
    return bytes;
}

}  // namespace DecodeBuffers
