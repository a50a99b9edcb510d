#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

// A row of mutually exclusive segments on a shared track, the chosen one raised;
// the raised part slides over when the choice changes.
class SegmentedControl : public QWidget {
    Q_OBJECT
  public:
    explicit SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

    int current() const { return current_; }
    // Changes the choice without announcing it.
    void setCurrent(int index);
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  Q_SIGNALS:
    // The user chose another segment.
    void activated(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void choose(int index);
    int segmentAt(const QPoint& pos) const;

    QStringList labels_;
    int current_ = 0;
    int hover_ = -1;
    QVariantAnimation slide_;
};
