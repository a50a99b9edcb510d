#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>

class QScreen;
class UserDefaults;

// The floating, frameless panel that drops down under the tray icon. It stays on
// top, has no taskbar entry, can be moved by its background and resized from its
// edges, and remembers its frame in the program's store. However it is moved, its
// header stays on a screen, so it can always be taken hold of again.
class BrowserPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 640;
    static constexpr int kMinWidth = 360;
    static constexpr int kMinHeight = 300;
    // What counts as the header until the content names its own.
    static constexpr int kHeaderHeight = 44;
    static inline const QString kFrameKey = QStringLiteral("NSWindow Frame ZIVOzoridBrowser");

    BrowserPanel(UserDefaults& d, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // The part of the content that must stay on screen (the search field and the gear).
    void setHeader(QWidget* header) { header_ = header; }
    // From the panel's top edge to the header's bottom edge.
    int headerHeight() const;

    // True when a stored frame was found and applied: one stored on a screen that
    // is gone, or lying off every screen, is not.
    bool restoreFrame();
    void saveFrame();
    // Fits the panel onto the screen that holds most of it; one that lies off
    // every screen (its screen was unplugged) is handed to `onLost`.
    void keepOnScreen();

    // A new press of Escape (not its repeats).
    std::function<void()> onEscape;
    // The panel lost activation to another window or application.
    std::function<void()> onDeactivated;
    // The panel lies on no screen any more: put it back where it belongs.
    std::function<void()> onLost;

    // Where the window system tells a window nothing true of its frame, its moves
    // and resizes are not saved.
    void setFrameTracked(bool tracked) { tracked_ = tracked; }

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
    void fitInto(const QScreen* screen);
    // The screen the panel was last seen on with its header shown, or failing
    // that the one it overlaps most.
    QRect homeArea() const;
    void rememberHome();
    // `target` as it may be: with its header back on the home screen if it left the screens.
    QRect withHeaderShown(const QRect& target) const;
    // A window manager's move has come to rest.
    void settled();

    UserDefaults& d_;
    QWidget* content_ = nullptr;
    QPointer<QWidget> header_;
    QPointer<QScreen> home_;
    // Losing activation because we hide ourselves is no click elsewhere.
    bool hiding_ = false;
    bool tracked_ = true;
    QTimer saveTimer_;
    // Manual move and resize where the window system offers no system move.
    enum class Drag { None, Move, Resize } drag_ = Drag::None;
    Qt::Edges dragEdges_;
    QPoint dragStart_;
    QRect dragFrame_;
};
