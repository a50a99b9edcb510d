#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

#include "core/library/file_stamp.h"

// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails), the one
// file managers keep: a picture per file, named by the MD5 of the file's URI,
// trusted only while the text it carries still matches the file. Keeps no state
// but its folder: safe to use from any thread, and from several processes at once.
class ThumbnailStore {
  public:
    // Longest sides of the buckets looked in and written.
    static constexpr int kLarge = 256;
    static constexpr int kXLarge = 512;
    static constexpr int kXXLarge = 1024;

    explicit ThumbnailStore(QString root);

    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when that is unset or
    // not absolute.
    static QString standardRoot();
    const QString& root() const { return root_; }

    // The file's URI as GLib writes it (file://, the path percent-encoded, UTF-8
    // bytes in upper-case hex), and the cache's name for it: its MD5 in hex, ".png".
    static QByteArray uriOf(const QString& absolutePath);
    static QString nameOf(const QString& absolutePath);

    // Whether `path` lies inside this cache. Such files get no thumbnail here.
    bool holds(const QString& path) const;

    // A thumbnail of the file as `stamp` saw it whose longest side reaches `need`
    // (or that holds all of a smaller picture): from the smallest bucket that is
    // enough, since each size down reads in about a third of the time. `sourceLongest`
    // gives the picture's own longest side (0: unknown), which a thumbnail must
    // match at its bucket's scale; it is asked only when a thumbnail is there.
    // `whole` tells whether the thumbnail holds the picture at its own size.
    // Null when none is there or none can be trusted.
    QImage find(const QString& path, const FileStamp& stamp, int need,
                const std::function<int()>& sourceLongest, bool* whole = nullptr) const;
    // Whether this program noted the file, as it is now, as one it cannot preview.
    bool failed(const QString& path, const FileStamp& stamp) const;

    // Writes `image` (made from the whole file, longest side at most kXXLarge) as
    // the file's thumbnail in every bucket, atomically. False when none can be
    // written.
    bool store(const QString& path, const FileStamp& stamp, const QImage& image) const;
    // Notes that the file, as it is now, cannot be previewed.
    bool storeFailure(const QString& path, const FileStamp& stamp) const;

    // Where this program's failure notes go: fail/zivozorid-VERSION.
    QString failFolder() const;
    QString bucketFolder(int side) const;

  private:
    QString root_;
};
