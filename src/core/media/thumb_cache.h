#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QUrl>

// Previews by file, bounded by the bytes of their pixels; the least recently
// used go first. Safe to use from any thread.
class ThumbCache {
  public:
    explicit ThumbCache(qint64 costLimit);

    // The image stored for `url` (which becomes the most recently used), or null.
    QImage find(const QUrl& url) const;
    // Stores `image` for `url`, replacing what was there. An image bigger than the
    // whole limit is not kept (and the old entry goes). Null images are ignored.
    void insert(const QUrl& url, const QImage& image);
    void remove(const QUrl& url);
    void clear();

    void setCostLimit(qint64 bytes);
    qint64 costLimit() const;
    qint64 totalCost() const;
    int count() const;

    static qint64 cost(const QImage& image);

  private:
    mutable QMutex mutex_;
    mutable QCache<QUrl, QImage> images_;
};
