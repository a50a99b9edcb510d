#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

// The selected picture shown large over the panel, or a movie's first frame
// with its length. It never takes the keyboard from the grid, so the grid's
// arrow keys step it through the shown files.
class PreviewWindow : public QWidget {
    Q_OBJECT
  public:
    // Share of the screen the picture may fill, each way.
    static constexpr qreal kScreenShare = 0.8;

    explicit PreviewWindow(QWidget* owner);

    // Shows `url`, sized to its picture and centred on the owner's screen.
    void showFile(const QUrl& url);
    QUrl file() const { return url_; }
    // Where a picture of `image` size lies on a screen area: whole, centred, at
    // most 80 % of its width and height, never enlarged.
    static QRect fitted(const QSize& image, const QRect& screen);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* owner_;
    QUrl url_;
    QImage image_;
    QString caption_;
};
