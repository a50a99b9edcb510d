#include "ui/grid/cell_pictures.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtMath>
#include <limits>

#include "core/previews/thumbs.h"
#include "ui/grid/cell_shape.h"
#include "ui/grid/shot_list_model.h"

namespace {

// Below this ratio of fitted to source width the picture is shrunk with Qt's
// area-averaging scaler; above it bilinear filtering is as good and faster.
constexpr qreal kBilinearDown = 0.6;

// How much of each pixel of a corner square of side ceil(r) lies inside a circle of
// radius r centred on the square's inner corner, as 0...255; 4 x 4 samples a pixel.
const QList<quint8>& cornerCoverage(qreal r, int side) {
    static QHash<qint64, QList<quint8>> cache;
    const qint64 key = qint64(qRound(r * 64)) << 16 | side;
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QList<quint8> cov(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const qreal px = x + (sx + 0.5) / 4 - r, py = y + (sy + 0.5) / 4 - r;
                    // Outside the arc's quadrant (beyond the centre) counts as inside.
                    if (px >= 0 || py >= 0 || px * px + py * py <= r * r) ++inside;
                }
            cov[y * side + x] = quint8(inside * 255 / 16);
        }
    return *cache.insert(key, cov);
}

// Whether a premultiplied picture has no see-through pixel.
bool allOpaque(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// Rounds off the corners of a cell of `cell` device pixels in a premultiplied
// picture placed at `offset` inside it, in place.
void roundCorners(QImage& picture, const QSize& cell, QPoint offset, qreal r) {
    const int side = qCeil(r);
    const QList<quint8>& cov = cornerCoverage(r, side);
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner & 1, bottom = corner & 2;
        for (int j = 0; j < side; ++j) {
            const int cy = bottom ? cell.height() - 1 - j : j;
            const int py = cy - offset.y();
            if (py < 0 || py >= picture.height()) continue;
            QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(py));
            for (int i = 0; i < side; ++i) {
                const int cx = right ? cell.width() - 1 - i : i;
                const int px = cx - offset.x();
                if (px < 0 || px >= picture.width()) continue;
                const uint c = cov[j * side + i];
                if (c == 255) continue;
                const QRgb v = line[px];
                line[px] = qRgba(qRed(v) * c / 255, qGreen(v) * c / 255, qBlue(v) * c / 255,
                                 qAlpha(v) * c / 255);
            }
        }
    }
}

qint64 bytesOf(const CellPictures::Picture& p) {
    return qint64(p.pixmap.width()) * p.pixmap.height() * 4 + p.delivered.sizeInBytes();
}

}  // namespace

CellPictures::CellPictures(ShotListModel& model, QObject* parent) : QObject(parent), model_(model) {
    connect(&model_, &ShotListModel::previewArrived, this, &CellPictures::deliver);
    connect(&model_, &ShotListModel::previewFailed, this, &CellPictures::fail);
    connect(&model_, &ShotListModel::rewritten, this, &CellPictures::renew);
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { leave(first, last); });
}

const CellPictures::Picture* CellPictures::find(const QUrl& url) const {
    const auto it = pictures_.constFind(url);
    return it == pictures_.cend() ? nullptr : &*it;
}

bool CellPictures::hasPicture(const QUrl& url) const {
    const Picture* p = find(url);
    return p && !p->pixmap.isNull();
}

void CellPictures::onScreen(const QList<int>& rows, quint64 frame) {
    for (int row : rows) pictures_[model_.shot(row).url].lastUsed = frame;
}

void CellPictures::beginFrame() {
    budgeted_ = true;
    deferred_ = false;
    spentNs_ = 0;
}

void CellPictures::prepare(int row, const QSize& cell, qreal dpr) {
    const QUrl& url = model_.shot(row).url;
    Picture& p = pictures_[url];
    const QSize dev = CellShape::deviceSize(cell, dpr);
    if (p.preparedFor == dev || (moving_ && !p.pixmap.isNull())) return;
    const int need = qMax(dev.width(), dev.height());
    const QImage source = p.delivered.isNull() ? Thumbs::cached(url, need) : p.delivered;
    if (source.isNull()) {
        // What it delivers comes back through the model.
        model_.requestThumb(row, need);
        return;
    }
    if (budgeted_ && spentNs_ >= kFrameBudgetNs) {
        deferred_ = true;
        return;
    }
    QElapsedTimer spent;
    spent.start();
    p.pixmap = make(source, cell, dpr, &p.opaque);
    p.preparedFor = dev;
    p.delivered = QImage();
    spentNs_ += spent.nsecsElapsed();
}

void CellPictures::deliver(const QUrl& url, const QImage& image) {
    pictures_[url].delivered = image;
    Q_EMIT changed(url);
}

void CellPictures::fail(const QUrl& url) {
    const auto it = pictures_.find(url);
    // A picture kept from before the file changed shows it no more.
    if (it == pictures_.end() || it->pixmap.isNull()) return;
    it->pixmap = QPixmap();
    it->preparedFor = QSize();
    Q_EMIT changed(url);
}

void CellPictures::renew(const QUrl& url) {
    const auto it = pictures_.find(url);
    if (it == pictures_.end()) return;
    // The old picture is painted until the new one comes, so that a recording
    // growing on screen does not blink at every rescan; painting asks for the new
    // picture as the old one is prepared for no size.
    it->preparedFor = QSize();
    it->delivered = QImage();
}

void CellPictures::leave(int first, int last) {
    for (int row = first; row <= last; ++row) pictures_.remove(model_.shot(row).url);
}

qint64 CellPictures::bytes() const {
    qint64 total = 0;
    for (const Picture& p : pictures_) total += bytesOf(p);
    return total;
}

void CellPictures::trim(qint64 budget, quint64 now) {
    qint64 total = bytes();
    while (total > budget) {
        Picture* oldest = nullptr;
        for (Picture& p : pictures_)
            if (bytesOf(p) > 0 && p.lastUsed < now && (!oldest || p.lastUsed < oldest->lastUsed))
                oldest = &p;
        if (!oldest) return;
        total -= bytesOf(*oldest);
        // Painted again, it takes its picture from the preview memory, or asks anew.
        oldest->pixmap = QPixmap();
        oldest->preparedFor = QSize();
        oldest->delivered = QImage();
    }
}

void CellPictures::release() {
    trim(0, std::numeric_limits<quint64>::max());
}

QPixmap CellPictures::make(const QImage& image, const QSize& cell, qreal dpr, bool* opaque) {
    if (opaque) *opaque = false;
    if (image.isNull() || cell.isEmpty()) return {};
    const QSize dev = CellShape::deviceSize(cell, dpr);
    const QSize fitted = image.size().scaled(dev, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const int dx = (dev.width() - fitted.width()) / 2;
    const int dy = (dev.height() - fitted.height()) / 2;
    const qreal r = CellShape::kRadius * dpr;
    // Only a picture that reaches into the cell's corners needs them rounded off.
    const bool corners = dx < r && dy < r;

    QImage scaled;
    if (fitted.width() < image.width() * kBilinearDown) {
        // Shrinking a lot: every source pixel must count, or fine text shimmers.
        scaled = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (corners || scaled.hasAlphaChannel())
            scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else {
        // Near the source size bilinear filtering looks the same and costs a third.
        scaled =
            QImage(fitted, corners || image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
        QPainter p(&scaled);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(), fitted), image);
    }
    const bool solid = !scaled.hasAlphaChannel() || allOpaque(scaled);
    if (opaque) *opaque = solid;
    if (corners)
        roundCorners(scaled, dev, QPoint(dx, dy), r);
    else if (solid && scaled.hasAlphaChannel())
        scaled.convertTo(QImage::Format_RGB32);  // copied, not blended, when painted
    QPixmap pm = QPixmap::fromImage(std::move(scaled));
    pm.setDevicePixelRatio(dpr);
    return pm;
}
