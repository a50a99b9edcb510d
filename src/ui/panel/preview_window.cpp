/*
 * A frameless, always-on-top tool window that shows one file's thumbnail with a caption strip
 * below it. showFile loads the image, builds the caption (name, plus a duration that arrives later
 * for videos), then sizes and centres the window and shows it. paintEvent draws the picture over a
 * dark fill, with the caption in the bottom strip.
 */
#include "ui/panel/preview_window.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "core/library/shot.h"
#include "core/previews/durations.h"
#include "core/previews/thumbs.h"

namespace {

constexpr int kCaptionHeight = 28;

}  // namespace

PreviewWindow::PreviewWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus),
      owner_(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("zivozorid"));
}

QRect PreviewWindow::fitted(const QSize& image, const QRect& screen) {
    if (image.isEmpty() || screen.isEmpty()) return {};
    // room is the scale at which the tighter side fills 80 % of the area. For example, a 4000x1000
    // image on a 2000x1000 area gives min(0.4, 0.8) = 0.4, so the result is 1600x400.
    const qreal room = std::min(screen.width() * kScreenShare / image.width(),
                                screen.height() * kScreenShare / image.height());
    const qreal scale = std::min<qreal>(1.0, room);
    const QSize size(std::max(1, qRound(image.width() * scale)),
                     std::max(1, qRound(image.height() * scale)));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(screen.center());
    return r;
}

void PreviewWindow::showFile(const QUrl& url) {
    url_ = url;
    QScreen* screen = owner_ && owner_->screen() ? owner_->screen() : this->screen();
    // Without any screen, a fixed 1280x800 area is used.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // The thumbnail is requested at 80 % of the screen's longer side, which is all that fitted can
    // ever show.
    const int longest = int(std::max(area.width(), area.height()) * kScreenShare);
    image_ = Thumbs::make(url, longest);
    const Shot shot{url, 0};
    caption_ = shot.fileName();
    if (shot.isVideo()) {
        caption_ += QStringLiteral("  ·  ") + Durations::text(0);
        QPointer<PreviewWindow> self(this);
        // The duration may arrive after the window is gone or after it has moved on to another
        // file. The QPointer and the url check drop it in both cases.
        Durations::load(url, this, [self, url](const QString& text) {
            if (!self || self->url_ != url) return;
            self->caption_ = Shot{url, 0}.fileName() + QStringLiteral("  ·  ") + text;
            self->update();
        });
    }
    // Without an image, a 480x320 box still gives the caption room.
    QSize picture = image_.isNull() ? QSize(480, 320) : image_.size();
    // The caption strip is taken off the area before fitting and added back below the picture, so
    // picture and caption together stay within the area.
    QRect shown = fitted(picture, area.adjusted(0, 0, 0, -kCaptionHeight));
    setGeometry(shown.adjusted(0, 0, 0, kCaptionHeight));
    show();
    raise();
    update();
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 24, 24));
    const QRect pictureRect = rect().adjusted(0, 0, 0, -kCaptionHeight);
    if (!image_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect, image_);
    }
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(10, pictureRect.height(), -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
               caption_);
}
