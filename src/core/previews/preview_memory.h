#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QUrl>
#include <limits>

// Previews by file, bounded by the bytes of their pixels; the least recently
// used go first. Safe to use from any thread.
class PreviewMemory {
  public:
    explicit PreviewMemory(qint64 costLimit);

    // An entry's reach when it is the whole preview, good for a cell of any size.
    static constexpr int kWhole = std::numeric_limits<int>::max();

    // The image stored for `url` (which becomes the most recently used), or null;
    // also null when it reaches less than `need` pixels on its longest side.
    QImage find(const QUrl& url, int need = 0) const;
    // Stores `image` for `url`, replacing what was there. `reach` is the longest
    // side of cell it serves: a smaller stand-in (a thumbnail read from disk)
    // serves cells up to its own size. An image bigger than the whole limit is not
    // kept (and the old entry goes). Null images are ignored.
    void insert(const QUrl& url, const QImage& image, int reach = kWhole);
    void remove(const QUrl& url);
    void clear();

    void setCostLimit(qint64 bytes);
    qint64 costLimit() const;
    qint64 totalCost() const;
    int count() const;

    static qint64 cost(const QImage& image);

  private:
    mutable QMutex mutex_;
    struct Entry {
        QImage image;
        int reach = kWhole;
    };
    mutable QCache<QUrl, Entry> images_;
};
