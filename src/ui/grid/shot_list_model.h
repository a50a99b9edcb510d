#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QUrl>
#include <limits>

#include "core/library/shot.h"

// The shots the grid shows, with what has been asked for each shown file and what
// came of it: whether its preview is being made or could not be, and a movie's
// duration text. That lives as long as the file's URL stays in the list, whatever
// happens around it, and goes when the URL leaves. The previews themselves go to
// whoever paints them (previewArrived).
class ShotListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { UrlRole = Qt::UserRole + 1, ShotRole };

    struct LoadState {
        bool thumbLoading = false;
        // Not asked again until the cell comes on screen anew or its file changes.
        bool thumbFailed = false;
        QString duration;
        bool durationStale = false;  // `duration` is of the file before it changed
        bool durationLoading = false;
        bool durationFailed = false;  // delivered empty; likewise
        quint64 serial = 0;           // tells a late delivery for an earlier row of the URL
        quint64 shownAt = 0;          // the last onScreen() that listed the row
    };

    explicit ShotListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<Shot>& shots() const { return shots_; }
    const Shot& shot(int row) const { return shots_.at(row); }
    // -1 when the URL is not shown.
    int rowOf(const QUrl& url) const { return rows_.value(url, -1); }

    // Takes the new list with the fewest row changes: rows that stay keep their
    // state, a new date updates the row in place, and a row whose file changed
    // since (a new size or modification time) asks for its preview and length again.
    void setShots(const QList<Shot>& shots);

    // The load state of a shown row, created on first use.
    LoadState& state(int row);
    // The duration text of a shown row's movie, once known (of the file before it
    // changed until the new one is known).
    QString duration(int row) const;
    // Asks for the preview or duration of a shown row unless already asked.
    // `need` is the longest side, in device pixels, the cell shows it at.
    void requestThumb(int row, int need = 0);
    void requestDuration(int row);
    // The rows now on screen get a state; for the others, what failed
    // is asked again once they come back on screen. Requests of rows outside
    // [nearFrom, nearTo] that have not started are taken back.
    void onScreen(const QList<int>& rows, int nearFrom = 0,
                  int nearTo = std::numeric_limits<int>::max());
    // How many shown rows have a state so far, that is, have been on screen.
    qsizetype stateCount() const { return states_.size(); }

  Q_SIGNALS:
    // The preview asked for the file at `url`, as the file is now.
    void previewArrived(const QUrl& url, const QImage& image);
    // No preview could be made of it.
    void previewFailed(const QUrl& url);
    // The file at `url` changed (a new size or modification time): what it
    // delivered so far shows the old file.
    void rewritten(const QUrl& url);

  private:
    void rebuildRows();
    void renew(const QUrl& url);
    LoadState* liveState(const QUrl& url, quint64 serial);

    QList<Shot> shots_;
    QHash<QUrl, int> rows_;
    QHash<QUrl, LoadState> states_;
    quint64 lastSerial_ = 0;
    quint64 screens_ = 0;  // onScreen() calls so far
};
