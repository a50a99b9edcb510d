/*
 * Wraps a QCache of previews keyed by URL behind one mutex. Every method locks it, including the
 * const readers, which is why both members are mutable.
 */
#include "core/media/thumb_cache.h"

#include <QMutexLocker>
#include <algorithm>

ThumbCache::ThumbCache(qint64 costLimit) : images_(std::max<qint64>(costLimit, 0)) {}

QImage ThumbCache::find(const QUrl& url, int need) const {
    const QMutexLocker lock(&mutex_);
    const Entry* entry = images_.object(url);
    // The stored image is returned only when its reach is at least need; otherwise the caller gets
    // a null image, just as for a miss.
    return entry && entry->reach >= need ? entry->image : QImage();
}

void ThumbCache::insert(const QUrl& url, const QImage& image, int reach) {
    if (image.isNull()) return;
    const QMutexLocker lock(&mutex_);
    // QCache refuses (and deletes) an entry that is over its whole limit.
    images_.insert(url, new Entry{image, reach}, cost(image));
}

void ThumbCache::remove(const QUrl& url) {
    const QMutexLocker lock(&mutex_);
    images_.remove(url);
}

void ThumbCache::clear() {
    const QMutexLocker lock(&mutex_);
    images_.clear();
}

void ThumbCache::setCostLimit(qint64 bytes) {
    const QMutexLocker lock(&mutex_);
    // A negative limit is clamped to zero.
    images_.setMaxCost(std::max<qint64>(bytes, 0));
}

qint64 ThumbCache::costLimit() const {
    const QMutexLocker lock(&mutex_);
    return images_.maxCost();
}

qint64 ThumbCache::totalCost() const {
    const QMutexLocker lock(&mutex_);
    return images_.totalCost();
}

int ThumbCache::count() const {
    const QMutexLocker lock(&mutex_);
    return int(images_.count());
}

qint64 ThumbCache::cost(const QImage& image) {
    // The cost is the pixel byte count, at least 1, so the limit is counted in bytes and no image
    // costs nothing.
    return std::max<qint64>(image.sizeInBytes(), 1);
}
