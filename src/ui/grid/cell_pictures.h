#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QUrl>

class ShotListModel;

// The thumbnails the grid's cells paint, made ready for painting: scaled smoothly
// to the cell's size and clipped to its rounded corners. They are made from the
// previews the model's files deliver (or the preview memory holds), within a time
// budget per frame, and kept within a byte budget, the least recently painted
// first to go. A picture lives as long as its file's row; one of a rewritten file
// is painted until the new one is ready, and goes when the new file has none.
class CellPictures : public QObject {
    Q_OBJECT
  public:
    struct Picture {
        QPixmap pixmap;        // as painted: scaled and clipped for `preparedFor`
        QSize preparedFor;     // the cell size in device pixels `pixmap` was made for
        bool opaque = false;   // `pixmap` hides the background but for its corners
        QImage delivered;      // a fresh preview not yet made ready for painting
        quint64 lastUsed = 0;  // the last frame its cell was on screen
    };

    // What pictures may hold beyond those on screen.
    static constexpr qint64 kByteBudget = 96ll << 20;
    // Within one frame (from beginFrame() on) pictures are made (anew for a new cell
    // size, or for the first time) only while the frame has spent less than this on
    // them; the other cells paint theirs stretched, or their background, and
    // deferred() asks for another frame.
    static constexpr qint64 kFrameBudgetNs = 2'000'000;

    explicit CellPictures(ShotListModel& model, QObject* parent = nullptr);

    // The picture of the file at `url`, or none.
    const Picture* find(const QUrl& url) const;
    bool hasPicture(const QUrl& url) const;

    // The rows now on screen are marked as used at `frame`.
    void onScreen(const QList<int>& rows, quint64 frame);
    void beginFrame();
    bool deferred() const { return deferred_; }
    // Makes the picture of `row` ready for a cell of `cell` points at `dpr`, or
    // asks the model for its preview when there is none to make it from.
    void prepare(int row, const QSize& cell, qreal dpr);
    // While the grid animates its layout, cells paint what they have, stretched,
    // instead of making every picture anew for every frame.
    void setMoving(bool moving) { moving_ = moving; }

    // Keeps the pictures within `budget` bytes, dropping those of the least
    // recently painted cells first but never of one painted at `now`.
    void trim(qint64 budget, quint64 now);
    qint64 bytes() const;
    // Drops every picture; painted again, cells take them anew.
    void release();

    // `image` made ready for painting into a cell of `cell` logical size at `dpr`:
    // scaled smoothly to fit and clipped to the cell's rounded corners. `opaque`
    // tells whether the picture hides what is under it (but for its rounded corners).
    static QPixmap make(const QImage& image, const QSize& cell, qreal dpr, bool* opaque = nullptr);

  Q_SIGNALS:
    // The picture of `url` changed: its cell wants painting again.
    void changed(const QUrl& url);

  private:
    void deliver(const QUrl& url, const QImage& image);
    void fail(const QUrl& url);
    void renew(const QUrl& url);
    void leave(int first, int last);

    ShotListModel& model_;
    QHash<QUrl, Picture> pictures_;
    bool moving_ = false;
    bool budgeted_ = false;
    bool deferred_ = false;
    qint64 spentNs_ = 0;
};
