#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The line at the bottom of the panel after files went to the trash: how many,
// and a button that puts them back. It goes by itself after a while.
class UndoNotice : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kShowMs = 10000;

    explicit UndoNotice(QWidget* parent = nullptr, int showMs = kShowMs);

    // Tells that `count` files went, for the next showMs.
    void announce(int count);
    void dismiss();
    // What it says while it is up; empty once it went.
    QString text() const;
    QPushButton* button() const { return button_; }

  Q_SIGNALS:
    void undoRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* label_;
    QPushButton* button_;
    QTimer timer_;
};
