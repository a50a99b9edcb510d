#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

#include "platform/platform.h"
#include "ui/tray/fill_animation.h"

class QMenu;
class QSystemTrayIcon;
class TrayWatch;

// The tray icon: the ring with its animated new-shot dot. A left click runs
// `onClick`; the menu is rebuilt by `menuProvider` each time it opens (some trays
// open it on every click). Linux trays offer no drag out of the icon. Where no tray
// runs yet, the icon is made once one comes up.
class StatusItem : public QObject {
    Q_OBJECT
  public:
    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    std::function<void()> onClick;
    std::function<void(QMenu& menu)> menuProvider;

    // False until a tray exists to show the icon in.
    bool hasTray() const { return tray_ != nullptr; }
    // Whether a click on the icon opens its menu rather than telling the program:
    // GNOME's StatusNotifierItem host (the AppIndicator extension) does so.
    bool menuOpensOnClick() const;

    // Shows the icon, now or once a tray comes up.
    void show();
    // The colour the ring is drawn in, chosen for the tray it sits in, and the
    // outline around it where the tray's colours are unknown (invalid otherwise).
    QColor colour() const { return colour_; }
    QColor outline() const { return outline_; }
    // What the tray shows, or will show.
    QIcon icon() const { return icon_; }
    void animateFill(double target) { fill_.animateTo(target); }
    double fill() const { return fill_.fill(); }
    bool isAnimating() const { return fill_.isRunning(); }

    // While recording the ring gives way to the red dot and the running time, in
    // the icon and its tooltip; the fill goes on animating underneath.
    void showRecording(bool recording, const QString& elapsedText);
    bool isShowingRecording() const { return recording_; }
    QString toolTip() const { return toolTip_; }

    // The icon's rectangle on screen; empty where the tray does not tell.
    QRect geometry() const;
    // Null until a tray exists.
    QSystemTrayIcon* tray() const { return tray_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void makeTray();
    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);
    void redraw();
    void fillMenu();
    // Looks at the tray again and redraws when the colour it wants has changed.
    void updateColour();

  public:
    // Builds the menu now, so that trays that read it ahead of time see its items.
    void rebuildMenu() { fillMenu(); }

    TrayWatch* trayWatch_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_;
    FillAnimation fill_;
    QColor colour_;
    QColor outline_;
    QIcon icon_;
    QString toolTip_ = QStringLiteral("zivozorid");
    std::optional<QColor> trayBackground_;
    Platform::ColourScheme scheme_ = Platform::ColourScheme::NoPreference;
    bool recording_ = false;
    bool shown_ = false;
    bool statusNotifier_ = false;  // the tray is a StatusNotifierItem host
};
