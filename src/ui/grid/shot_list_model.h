#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QUrl>
#include <limits>

#include "core/library/shot.h"

// The shots the grid shows, with what each shown cell has loaded so far. What a
// cell has loaded lives as long as its URL stays in the list, whatever happens
// around it, and goes when the URL leaves.
class ShotListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { UrlRole = Qt::UserRole + 1, ShotRole };

    // What one cell has: the thumbnail made ready for painting at one size, and
    // the movie's duration text.
    struct Cell {
        QPixmap pixmap;       // as painted: scaled and clipped for `preparedFor`
        QSize preparedFor;    // the cell size in device pixels `pixmap` was made for
        bool opaque = false;  // `pixmap` hides the background but for its corners
        QImage delivered;     // a fresh preview not yet made ready for painting
        bool thumbLoading = false;
        // Not asked again until the cell comes on screen anew or its file changes.
        bool thumbFailed = false;
        QString duration;
        bool durationStale = false;  // `duration` is of the file before it changed
        bool durationLoading = false;
        bool durationFailed = false;  // delivered empty; likewise
        quint64 lastUsed = 0;
        quint64 serial = 0;  // tells a late delivery for an earlier cell of the URL
    };

    explicit ShotListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<Shot>& shots() const { return shots_; }
    const Shot& shot(int row) const { return shots_.at(row); }
    // -1 when the URL is not shown.
    int rowOf(const QUrl& url) const { return rows_.value(url, -1); }

    // Takes the new list with the fewest row changes: rows that stay keep their
    // cells, a new date updates the row in place, and a cell whose file changed
    // since (a new size or modification time) asks for its preview and length again.
    void setShots(const QList<Shot>& shots);

    // The cell of a shown row, created on first use. For painting.
    Cell& cell(int row) const;
    // Asks for the preview or duration of a shown row unless already asked.
    // `need` is the longest side, in device pixels, the cell shows it at.
    void requestThumb(int row, int need = 0) const;
    void requestDuration(int row) const;
    // The rows now on screen (ascending) are marked as used at `frame`; for the
    // others, what failed is asked again once they come back on screen. Requests
    // of rows outside [nearFrom, nearTo] that have not started are taken back.
    void onScreen(const QList<int>& rows, quint64 frame, int nearFrom = 0,
                  int nearTo = std::numeric_limits<int>::max()) const;
    // Keeps the pictures held by cells within `budget` bytes, dropping those of the
    // least recently painted cells first but never of one painted at `now`.
    void trim(qint64 budget, quint64 now) const;
    qint64 pictureBytes() const;
    // Drops every picture the cells hold; painted again, they take them anew.
    void releasePictures();
    // How many shown rows have a cell so far, that is, have been on screen.
    qsizetype cellCount() const { return cells_.size(); }

  private:
    void rebuildRows();
    void drop(const QUrl& url);
    void renew(const QUrl& url);
    Cell* liveCell(const QUrl& url, quint64 serial);

    QList<Shot> shots_;
    QHash<QUrl, int> rows_;
    mutable QHash<QUrl, Cell> cells_;
    mutable quint64 lastSerial_ = 0;
};
