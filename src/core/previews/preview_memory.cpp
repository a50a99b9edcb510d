/*
 * Keeps decoded previews in a QCache keyed by URL, each entry costing the bytes of its pixels, so
 * the cache's maximum cost bounds the memory they take. Every method takes mutex_ first, find
 * included, since looking an entry up makes it the most recently used.
 */
#include "core/previews/preview_memory.h"

#include <QMutexLocker>
#include <algorithm>

PreviewMemory::PreviewMemory(qint64 costLimit) : images_(std::max<qint64>(costLimit, 0)) {}

QImage PreviewMemory::find(const QUrl& url, int need) const {
    const QMutexLocker lock(&mutex_);
    const Entry* entry = images_.object(url);
    // An entry kept with reach 256 misses a call with need 512, but answers one with need 0 or
    // 200.
    return entry && entry->reach >= need ? entry->image : QImage();
}

void PreviewMemory::insert(const QUrl& url, const QImage& image, int reach) {
    if (image.isNull()) return;
    const QMutexLocker lock(&mutex_);
    // QCache refuses (and deletes) an entry that is over its whole limit.
    images_.insert(url, new Entry{image, reach}, cost(image));
}

void PreviewMemory::remove(const QUrl& url) {
    const QMutexLocker lock(&mutex_);
    images_.remove(url);
}

void PreviewMemory::clear() {
    const QMutexLocker lock(&mutex_);
    images_.clear();
}

void PreviewMemory::setCostLimit(qint64 bytes) {
    const QMutexLocker lock(&mutex_);
    images_.setMaxCost(std::max<qint64>(bytes, 0));
}

qint64 PreviewMemory::costLimit() const {
    const QMutexLocker lock(&mutex_);
    return images_.maxCost();
}

qint64 PreviewMemory::totalCost() const {
    const QMutexLocker lock(&mutex_);
    return images_.totalCost();
}

int PreviewMemory::count() const {
    const QMutexLocker lock(&mutex_);
    return int(images_.count());
}

qint64 PreviewMemory::cost(const QImage& image) {
    // The floor of 1 keeps an image of zero bytes from costing nothing.
    return std::max<qint64>(image.sizeInBytes(), 1);
}
