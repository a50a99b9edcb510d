/*
 * Starts drags of up to kMaxItems files, shown as a stack of pictures offset step by step from the
 * pointer. frames() lays out the rectangles, and stackImage() paints them into one pixmap with a
 * hot spot. begin() runs the blocking drag. isDragging() stays true during the drag and for
 * kAfterDropMs after it ends.
 */
#include "ui/files/file_drag.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QIcon>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "core/previews/thumbs.h"

namespace {

// After a drop the target's window may take the activation a little later.
constexpr qint64 kAfterDropMs = 500;
// File-scope state read by isDragging(); begin() sets and clears it around the blocking exec().
bool dragging = false;
QElapsedTimer sinceDrop;

QImage pictureOf(const QUrl& url) {
    // A cached thumbnail comes first; otherwise the theme icon for the file's type is used, then
    // the generic one, then the style's file icon.
    const QImage cached = Thumbs::cached(url);
    if (!cached.isNull()) return cached;
    // By name only: looking into the file would read it.
    static QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const int side = int(FileDrag::kImageWidth);
    return icon.pixmap(QSize(side, side)).toImage();
}

}  // namespace

QList<QRectF> FileDrag::frames(const QList<QSizeF>& images, const QPointF& p) {
    QList<QRectF> out;
    out.reserve(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QSizeF s = images.at(i);
        // Each frame is kImageWidth wide, with the height keeping the picture's aspect ratio; an
        // empty size gives a square.
        const qreal h = s.width() > 0 ? kImageWidth * s.height() / s.width() : kImageWidth;
        // Offsets stop growing after kMaxSteps, so later frames pile onto the last step.
        const qreal k = kStep * qreal(std::min<qsizetype>(i, kMaxSteps));
        // Down the screen is up the y axis here: the stack runs right and down.
        out.push_back(QRectF(p.x() - kImageWidth / 2 + k, p.y() - h / 2 + k, kImageWidth, h));
    }
    return out;
}

QPixmap FileDrag::stackImage(const QList<QUrl>& urls, qreal dpr, QPoint* hotSpot) {
    const QList<QUrl> taken = urls.mid(0, kMaxItems);
    QList<QImage> images;
    QList<QSizeF> sizes;
    for (const QUrl& url : taken) {
        images.push_back(pictureOf(url));
        sizes.push_back(images.back().isNull() ? QSizeF() : QSizeF(images.back().size()));
    }
    const QList<QRectF> places = frames(sizes, QPointF(0, 0));
    QRectF bounds;
    for (const QRectF& r : places) bounds = bounds.united(r);
    // No frames give empty bounds and a null pixmap; begin() then leaves the drag's default
    // pixmap.
    if (bounds.isEmpty()) return {};
    const QRect box = bounds.toAlignedRect();
    QPixmap stack(box.size() * dpr);
    stack.setDevicePixelRatio(dpr);
    stack.fill(Qt::transparent);
    QPainter painter(&stack);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-box.topLeft());
    // The first file lies on top, under the pointer.
    for (qsizetype i = places.size() - 1; i >= 0; --i)
        if (!images.at(i).isNull()) painter.drawImage(places.at(i), images.at(i));
    painter.end();
    // Frames were laid out around (0,0), the pointer, so after the shift the hot spot is minus the
    // box's corner.
    if (hotSpot) *hotSpot = -box.topLeft();
    return stack;
}

QMimeData* FileDrag::dragData(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls.mid(0, kMaxItems));
    return data;
}

void FileDrag::begin(const QList<QUrl>& urls, QWidget* source) {
    if (urls.isEmpty() || !source) return;
    const QList<QUrl> taken = urls.mid(0, kMaxItems);
    auto* drag = new QDrag(source);
    drag->setMimeData(dragData(taken));
    QPoint hot;
    const QPixmap image = stackImage(taken, source->devicePixelRatioF(), &hot);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(hot);
    }
    dragging = true;
    // exec() blocks until the drop or cancel; only a copy is offered.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    dragging = false;
    sinceDrop.start();
}

bool FileDrag::isDragging() {
    return dragging || (sinceDrop.isValid() && sinceDrop.elapsed() < kAfterDropMs);
}
