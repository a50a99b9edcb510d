/*
 * Keeps the grid's shots as a Qt list model, plus a load state per URL for each row's preview and
 * movie length. setShots turns the old list into the new one through removals, moves and
 * insertions, then rebuilds the URL-to-row index. requestThumb and requestDuration start
 * asynchronous loads stamped with the state's serial. A delivery is taken only when liveState
 * finds that same serial, so renew and the URL's removal both void answers still in flight.
 * onScreen ages states whose rows it does not list and takes back their loads when they lie far
 * from view.
 */
#include "ui/grid/shot_list_model.h"

#include <QSet>

#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "ui/grid/tip_text.h"

ShotListModel::ShotListModel(QObject* parent) : QAbstractListModel(parent) {}

int ShotListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children, so any valid parent has none.
    return parent.isValid() ? 0 : int(shots_.size());
}

QVariant ShotListModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes of other models, rows out of range and indexes with a parent, so shots_.at
    // below never sees a bad row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Shot& s = shots_.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return s.fileName();
        case Qt::ToolTipRole:
            return TipText::of(s);
        case UrlRole:
            return s.url;
        case ShotRole:
            return QVariant::fromValue(s);
        default:
            return {};
    }
}

void ShotListModel::setShots(const QList<Shot>& list) {
    // A URL is a row's identity: should one come twice, the first wins.
    QList<Shot> next;
    next.reserve(list.size());
    // keep is also the set of surviving URLs that the removal pass reads. Example: [a, b, a] gives
    // next = [a, b].
    QSet<QUrl> keep;
    keep.reserve(list.size());
    for (const Shot& s : list)
        if (!keep.contains(s.url)) {
            keep.insert(s.url);
            next.push_back(s);
        }

    // A rewritten file's row asks again: what it loaded shows the old file.
    for (const Shot& s : next) {
        // rowOf still answers for the old list here, since rows_ is rebuilt only at the end. A URL
        // new to the list gives -1 and is skipped.
        const int row = rowOf(s.url);
        if (row >= 0 && shots_.at(row).stamp != s.stamp) renew(s.url);
    }

    // Removals first, as contiguous runs from the bottom up.
    for (qsizetype end = shots_.size(); end > 0;) {
        if (keep.contains(shots_.at(end - 1).url)) {
            --end;
            continue;
        }
        qsizetype begin = end - 1;
        while (begin > 0 && !keep.contains(shots_.at(begin - 1).url)) --begin;
        beginRemoveRows({}, int(begin), int(end - 1));
        // A removed URL loses its state, so liveState fails for loads still pending on it and
        // their answers are dropped.
        for (qsizetype i = begin; i < end; ++i) states_.remove(shots_.at(i).url);
        shots_.remove(begin, end - begin);
        endRemoveRows();
        end = begin;
    }

    // What is left is a subset of `next`: walk it into place with moves and
    // runs of insertions.
    QSet<QUrl> present;
    present.reserve(shots_.size());
    for (const Shot& s : shots_) present.insert(s.url);
    // Invariant: rows before i already equal the first i entries of next, and shots_ holds only
    // URLs found in next.
    for (qsizetype i = 0; i < next.size(); ++i) {
        const Shot& want = next.at(i);
        if (i < shots_.size() && shots_.at(i).url == want.url) {
            // Same URL in place: only a new date or stamp changes the row. A changed stamp was
            // already renewed above.
            if (shots_.at(i).date != want.date || shots_.at(i).stamp != want.stamp) {
                shots_[i] = want;
                const QModelIndex at = index(int(i));
                Q_EMIT dataChanged(at, at);
            }
            continue;
        }
        if (present.contains(want.url)) {
            // Rows before i are settled, so a present URL not at i lies further down and the
            // search stays inside shots_.
            qsizetype from = i + 1;
            while (shots_.at(from).url != want.url) ++from;
            beginMoveRows({}, int(from), int(from), {}, int(i));
            shots_.move(from, i);
            shots_[i] = want;
            endMoveRows();
            continue;
        }
        // Consecutive new URLs go in as one run. Example: next [a, n1, n2, b] over [a, b] inserts
        // rows 1..2 in one call, and i jumps to 2 so the loop resumes at b.
        qsizetype run = i + 1;
        while (run < next.size() && !present.contains(next.at(run).url)) ++run;
        beginInsertRows({}, int(i), int(run - 1));
        for (qsizetype k = i; k < run; ++k) shots_.insert(k, next.at(k));
        endInsertRows();
        i = run - 1;
    }
    Q_ASSERT(shots_ == next);
    // rowOf is stale during the passes above and becomes right again only here.
    rebuildRows();
}

void ShotListModel::rebuildRows() {
    rows_.clear();
    rows_.reserve(shots_.size());
    for (qsizetype i = 0; i < shots_.size(); ++i) rows_.insert(shots_.at(i).url, int(i));
}

void ShotListModel::renew(const QUrl& url) {
    Q_EMIT rewritten(url);
    const auto it = states_.find(url);
    if (it == states_.end()) return;
    LoadState& st = *it;
    // Answers to what was asked of the old file are not taken.
    st.serial = ++lastSerial_;
    st.thumbLoading = st.thumbFailed = false;
    st.durationLoading = st.durationFailed = false;
    // The old length is shown until the new one comes.
    st.durationStale = !st.duration.isEmpty();
}

// Precondition: row is a valid row. A new state takes its serial from the shared counter, so it
// never matches a serial held by an earlier state of the same URL.
ShotListModel::LoadState& ShotListModel::state(int row) {
    auto it = states_.find(shots_.at(row).url);
    if (it == states_.end()) {
        it = states_.insert(shots_.at(row).url, LoadState{});
        it->serial = ++lastSerial_;
    }
    return *it;
}

QString ShotListModel::duration(int row) const {
    const auto it = states_.constFind(shots_.at(row).url);
    return it == states_.cend() ? QString() : it->duration;
}

ShotListModel::LoadState* ShotListModel::liveState(const QUrl& url, quint64 serial) {
    const auto it = states_.find(url);
    // Null when the URL has no state, or when its state was renewed or recreated after the
    // request.
    return it != states_.end() && it->serial == serial ? &*it : nullptr;
}

void ShotListModel::requestThumb(int row, int need) {
    LoadState& st = state(row);
    // A load in flight or a failure still standing means no new request. onScreen and renew clear
    // these flags.
    if (st.thumbLoading || st.thumbFailed) return;
    st.thumbLoading = true;
    const QUrl url = shots_.at(row).url;
    Thumbs::load(
        url, this,
        [this, url, serial = st.serial](const QImage& image) {
            LoadState* it = liveState(url, serial);
            // The URL left the list or its file changed meanwhile: the preview stays in
            // the thumbnail cache.
            if (!it) return;
            it->thumbLoading = false;
            // A null image counts as failure and blocks further requests until the flag is
            // cleared.
            if (image.isNull()) {
                it->thumbFailed = true;
                Q_EMIT previewFailed(url);
                return;
            }
            Q_EMIT previewArrived(url, image);
        },
        Thumbs::kDefaultSize, need);
}

void ShotListModel::requestDuration(int row) {
    LoadState& st = state(row);
    // Only movies have a length. A current known length, a load in flight or a standing failure
    // leaves nothing to ask.
    if (!shots_.at(row).isVideo() || (!st.duration.isEmpty() && !st.durationStale) ||
        st.durationLoading || st.durationFailed)
        return;
    st.durationLoading = true;
    const QUrl url = shots_.at(row).url;
    Durations::load(url, this, [this, url, serial = st.serial](const QString& text) {
        LoadState* it = liveState(url, serial);
        if (!it) return;
        it->durationLoading = false;
        it->durationStale = false;
        it->duration = text;
        it->durationFailed = text.isEmpty();
        // The row is looked up at delivery, since setShots may have moved it after the request. A
        // live state means the URL is still listed.
        const QModelIndex at = index(rowOf(url));
        Q_EMIT dataChanged(at, at);
    });
}

void ShotListModel::onScreen(const QList<int>& rows, int nearFrom, int nearTo) {
    // Each call takes a new stamp, so shownAt equals now only for rows this call lists.
    const quint64 now = ++screens_;
    for (int row : rows) state(row).shownAt = now;
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        LoadState& st = *it;
        if (st.shownAt == now) continue;
        st.thumbFailed = false;
        st.durationFailed = false;
        if (!st.thumbLoading && !st.durationLoading) continue;
        // Rows inside the near range keep their running loads.
        const int row = rowOf(it.key());
        if (row >= nearFrom && row <= nearTo) continue;
        // Gone from view: a row that comes back asks again, from the cache if its
        // picture was made meanwhile.
        if (st.thumbLoading) Thumbs::cancel(it.key(), this);
        if (st.durationLoading) Durations::cancel(it.key(), this);
        // The serial stays as it is, so a cancelled load that still delivers is taken.
        st.thumbLoading = st.durationLoading = false;
    }
}
