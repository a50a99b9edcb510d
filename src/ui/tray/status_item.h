#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

#include "ui/tray/fill_animation.h"

class QMenu;
class QSystemTrayIcon;

// The tray icon: the ring with its animated new-shot dot. A left click runs
// `onClick`; the menu is rebuilt by `menuProvider` each time it opens (some trays
// open it on every click). Linux trays offer no drag out of the icon.
class StatusItem : public QObject {
    Q_OBJECT
  public:
    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    std::function<void()> onClick;
    std::function<void(QMenu& menu)> menuProvider;

    // False where no tray exists to show the icon in.
    static bool isTrayAvailable();

    void show();
    // The colour the ring is drawn in, chosen for the tray it sits in.
    QColor colour() const { return colour_; }
    void animateFill(double target) { fill_.animateTo(target); }
    double fill() const { return fill_.fill(); }
    bool isAnimating() const { return fill_.isRunning(); }

    // While recording the ring gives way to the red dot and the running time, in
    // the icon and its tooltip; the fill goes on animating underneath.
    void showRecording(bool recording, const QString& elapsedText);
    bool isShowingRecording() const { return recording_; }
    QString toolTip() const;

    // The icon's rectangle on screen; empty where the tray does not tell.
    QRect geometry() const;
    QSystemTrayIcon& tray() const { return *tray_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void redraw();
    void fillMenu();
    // Looks at the tray again and redraws when the colour it wants has changed.
    void updateColour();

  public:
    // Builds the menu now, so that trays that read it ahead of time see its items.
    void rebuildMenu() { fillMenu(); }

    QSystemTrayIcon* tray_;
    QMenu* menu_;
    FillAnimation fill_;
    QColor colour_;
    std::optional<QColor> trayBackground_;
    bool recording_ = false;
};
