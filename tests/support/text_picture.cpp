/*
 * Paints screenshot-like test pictures from a fixed list of six lines and scores recognised text
 * against those lines' words. make() repeats lines() as many times as asked and picks each line's
 * size and grey by its index. wordsFound() and wordCount() split the same lines on spaces, so the
 * two counts always range over the same words.
 */
#include "support/text_picture.h"

#include <QFont>
#include <QPainter>

namespace TextPicture {

QStringList lines() {
    return {QStringLiteral("결제가 완료되었습니다"),
            QStringLiteral("Invoice number 20431 paid"),
            QStringLiteral("주문 내역은 이메일로 보내 드렸어요"),
            QStringLiteral("Download the receipt before Friday"),
            QStringLiteral("배송 조회 고객센터 문의하기"),
            QStringLiteral("Settings Privacy Security Network")};
}

QImage make(QSize size, double scale, int repeats) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A window with a title bar, as most screenshots show one.
    const QRect window(int(40 * scale), int(30 * scale), int(size.width() * 0.6),
                       int(size.height() * 0.7));
    painter.fillRect(window, Qt::white);
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), int(28 * scale))),
                     QColor(220, 220, 225));
    // The sizes and greys of a desktop's labels, body text and headings.
    constexpr int kPixelSizes[] = {13, 15, 12, 17, 13, 14};
    constexpr int kGreys[] = {30, 30, 110, 20, 60, 30};
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    // The first baseline sits 70 scaled units below the window's top. For example, a 1000x800
    // picture at scale 2 puts the window at 80,60 (600x560), its bar 56 tall, and the first line
    // at y=200.
    int y = window.top() + int(70 * scale);
    QStringList texts;
    for (int i = 0; i < repeats; ++i) texts += lines();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Taking i % 6 matches the six lines, so each line keeps its own size and grey in every
        // repeat.
        font.setPixelSize(int(kPixelSizes[i % 6] * scale));
        painter.setFont(font);
        painter.setPen(QColor(kGreys[i % 6], kGreys[i % 6], kGreys[i % 6]));
        painter.drawText(window.left() + int(24 * scale), y, texts[i]);
        // Repeated pages pack the lines closer, 22 rather than 34 scaled units apart, so that more
        // of them fit.
        y += int((repeats > 1 ? 22 : 34) * scale);
    }
    return image;
}

int wordsFound(const QString& found) {
    int count = 0;
    for (const QString& line : lines())
        for (const QString& word : line.split(u' '))
            if (found.contains(word, Qt::CaseInsensitive)) ++count;
    return count;
}

int wordCount() {
    int count = 0;
    for (const QString& line : lines()) count += int(line.split(u' ').size());
    return count;
}

}  // namespace TextPicture
