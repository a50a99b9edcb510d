#pragma once

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>

class UserDefaults;

// The floating, frameless panel that drops down under the tray icon. It stays on
// top, has no taskbar entry, can be moved by its background and resized from its
// edges, and remembers its frame in the program's store.
class BrowserPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 640;
    static constexpr int kMinWidth = 360;
    static constexpr int kMinHeight = 300;
    static inline const QString kFrameKey = QStringLiteral("NSWindow Frame ZIVOzoridBrowser");

    BrowserPanel(UserDefaults& d, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // True when a stored frame was found and applied.
    bool restoreFrame();
    void saveFrame();
    // Brings a panel that lies off every screen back onto one.
    void keepOnScreen();

    // Escape: hides without anything else.
    std::function<void()> onEscape;
    // The panel lost activation to another window or application.
    std::function<void()> onDeactivated;

    void setVisible(bool visible) override;

  protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    static constexpr int kEdge = 5;
    Qt::Edges edgesAt(const QPoint& pos) const;

    UserDefaults& d_;
    QWidget* content_ = nullptr;
    // Losing activation because we hide ourselves is no click elsewhere.
    bool hiding_ = false;
    QTimer saveTimer_;
    // Manual move and resize where the window system offers no system move.
    enum class Drag { None, Move, Resize } drag_ = Drag::None;
    Qt::Edges dragEdges_;
    QPoint dragStart_;
    QRect dragFrame_;
};
