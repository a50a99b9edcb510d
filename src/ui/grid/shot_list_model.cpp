#include "ui/grid/shot_list_model.h"

#include <QSet>

#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "ui/grid/shot_cell.h"

ShotListModel::ShotListModel(QObject* parent) : QAbstractListModel(parent) {}

int ShotListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shots_.size());
}

QVariant ShotListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Shot& s = shots_.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return s.fileName();
        case Qt::ToolTipRole:
            return ShotCell::tip(s);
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
    QSet<QUrl> keep;
    keep.reserve(list.size());
    for (const Shot& s : list)
        if (!keep.contains(s.url)) {
            keep.insert(s.url);
            next.push_back(s);
        }

    // A rewritten file's cell asks again: what it loaded shows the old file.
    for (const Shot& s : next) {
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
        for (qsizetype i = begin; i < end; ++i) drop(shots_.at(i).url);
        shots_.remove(begin, end - begin);
        endRemoveRows();
        end = begin;
    }

    // What is left is a subset of `next`: walk it into place with moves and
    // runs of insertions.
    QSet<QUrl> present;
    present.reserve(shots_.size());
    for (const Shot& s : shots_) present.insert(s.url);
    for (qsizetype i = 0; i < next.size(); ++i) {
        const Shot& want = next.at(i);
        if (i < shots_.size() && shots_.at(i).url == want.url) {
            if (shots_.at(i).date != want.date || shots_.at(i).stamp != want.stamp) {
                shots_[i] = want;
                const QModelIndex at = index(int(i));
                Q_EMIT dataChanged(at, at);
            }
            continue;
        }
        if (present.contains(want.url)) {
            qsizetype from = i + 1;
            while (shots_.at(from).url != want.url) ++from;
            beginMoveRows({}, int(from), int(from), {}, int(i));
            shots_.move(from, i);
            shots_[i] = want;
            endMoveRows();
            continue;
        }
        qsizetype run = i + 1;
        while (run < next.size() && !present.contains(next.at(run).url)) ++run;
        beginInsertRows({}, int(i), int(run - 1));
        for (qsizetype k = i; k < run; ++k) shots_.insert(k, next.at(k));
        endInsertRows();
        i = run - 1;
    }
    Q_ASSERT(shots_ == next);
    rebuildRows();
}

void ShotListModel::rebuildRows() {
    rows_.clear();
    rows_.reserve(shots_.size());
    for (qsizetype i = 0; i < shots_.size(); ++i) rows_.insert(shots_.at(i).url, int(i));
}

void ShotListModel::drop(const QUrl& url) {
    cells_.remove(url);
}

void ShotListModel::renew(const QUrl& url) {
    const auto it = cells_.find(url);
    if (it == cells_.end()) return;
    Cell& c = *it;
    // Answers to what was asked of the old file are not taken.
    c.serial = ++lastSerial_;
    // The old picture and length are painted until the new ones come, so that a
    // recording growing on screen does not blink at every rescan; painting asks
    // for the new picture as the old one is prepared for no size.
    c.preparedFor = QSize();
    c.delivered = QImage();
    c.thumbLoading = c.thumbFailed = false;
    c.durationLoading = c.durationFailed = false;
    c.durationStale = !c.duration.isEmpty();
}

ShotListModel::Cell& ShotListModel::cell(int row) const {
    auto it = cells_.find(shots_.at(row).url);
    if (it == cells_.end()) {
        it = cells_.insert(shots_.at(row).url, Cell{});
        it->serial = ++lastSerial_;
    }
    return *it;
}

ShotListModel::Cell* ShotListModel::liveCell(const QUrl& url, quint64 serial) {
    const auto it = cells_.find(url);
    return it != cells_.end() && it->serial == serial ? &*it : nullptr;
}

void ShotListModel::requestThumb(int row, int need) const {
    Cell& c = cell(row);
    if (c.thumbLoading || c.thumbFailed) return;
    c.thumbLoading = true;
    const QUrl url = shots_.at(row).url;
    auto* self = const_cast<ShotListModel*>(this);
    Thumbs::load(
        url, self,
        [self, url, serial = c.serial](const QImage& image) {
            Cell* it = self->liveCell(url, serial);
            // The URL left the list or its file changed meanwhile: the preview stays in
            // the thumbnail cache.
            if (!it) return;
            it->thumbLoading = false;
            const QModelIndex at = self->index(self->rowOf(url));
            if (image.isNull()) {
                it->thumbFailed = true;
                // A picture kept from before the file changed shows it no more.
                if (it->pixmap.isNull()) return;
                it->pixmap = QPixmap();
                it->preparedFor = QSize();
                Q_EMIT self->dataChanged(at, at);
                return;
            }
            it->delivered = image;
            Q_EMIT self->dataChanged(at, at);
        },
        Thumbs::kDefaultSize, need);
}

void ShotListModel::requestDuration(int row) const {
    Cell& c = cell(row);
    if (!shots_.at(row).isVideo() || (!c.duration.isEmpty() && !c.durationStale) ||
        c.durationLoading || c.durationFailed)
        return;
    c.durationLoading = true;
    const QUrl url = shots_.at(row).url;
    auto* self = const_cast<ShotListModel*>(this);
    Durations::load(url, self, [self, url, serial = c.serial](const QString& text) {
        Cell* it = self->liveCell(url, serial);
        if (!it) return;
        it->durationLoading = false;
        it->durationStale = false;
        it->duration = text;
        it->durationFailed = text.isEmpty();
        const QModelIndex at = self->index(self->rowOf(url));
        Q_EMIT self->dataChanged(at, at);
    });
}

void ShotListModel::onScreen(const QList<int>& rows, quint64 frame, int nearFrom,
                             int nearTo) const {
    for (int row : rows) cell(row).lastUsed = frame;
    auto* self = const_cast<ShotListModel*>(this);
    for (auto it = cells_.begin(); it != cells_.end(); ++it) {
        Cell& c = *it;
        if (c.lastUsed == frame) continue;
        c.thumbFailed = false;
        c.durationFailed = false;
        if (!c.thumbLoading && !c.durationLoading) continue;
        const int row = rowOf(it.key());
        if (row >= nearFrom && row <= nearTo) continue;
        // Gone from view: a cell that comes back asks again, from the cache if
        // its picture was made meanwhile.
        if (c.thumbLoading) Thumbs::cancel(it.key(), self);
        if (c.durationLoading) Durations::cancel(it.key(), self);
        c.thumbLoading = c.durationLoading = false;
    }
}

namespace {
qint64 bytesOf(const ShotListModel::Cell& c) {
    return qint64(c.pixmap.width()) * c.pixmap.height() * 4 + c.delivered.sizeInBytes();
}
}  // namespace

qint64 ShotListModel::pictureBytes() const {
    qint64 bytes = 0;
    for (const Cell& c : cells_) bytes += bytesOf(c);
    return bytes;
}

void ShotListModel::trim(qint64 budget, quint64 now) const {
    qint64 bytes = pictureBytes();
    while (bytes > budget) {
        Cell* oldest = nullptr;
        for (Cell& c : cells_)
            if (bytesOf(c) > 0 && c.lastUsed < now && (!oldest || c.lastUsed < oldest->lastUsed))
                oldest = &c;
        if (!oldest) return;
        bytes -= bytesOf(*oldest);
        // Painted again, it takes its picture from the thumbnail cache, or asks anew.
        oldest->pixmap = QPixmap();
        oldest->preparedFor = QSize();
        oldest->delivered = QImage();
    }
}

void ShotListModel::releasePictures() {
    trim(0, std::numeric_limits<quint64>::max());
}
