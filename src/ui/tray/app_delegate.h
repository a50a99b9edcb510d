#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include "ui/panel/browser_panel.h"

class BrowserPanel;
class HotKey;
class SettingsWindow;
class Library;
class QMenu;
class Recorder;
class Settings;
class StatusItem;
class Updater;
class UserDefaults;
class WindowPlacer;

// Owns the tray icon and the panel and wires them to the shared models.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    static constexpr double kHideGuard = 0.4;
    static constexpr int kGap = 6;
    static constexpr int kMargin = 8;
    static constexpr int kIconSlop = 4;
    // How long a launch without a tray waits for one before it shows the panel.
    static constexpr int kNoTrayShowMs = 3000;

    // Makes the panel's content; called once, when the panel is built. The
    // content's focus proxy gets the keyboard focus whenever the panel is shown.
    using ContentFactory = std::function<QWidget*(AppDelegate& delegate)>;

    AppDelegate(Library& library, Settings& settings, UserDefaults& d, ContentFactory makeContent,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // The recorder whose state the icon shows and the status menu controls; set
    // before launching finishes, or never where nothing records.
    void setRecorder(Recorder* recorder) { recorder_ = recorder; }
    // Where the session must be asked to put the panel; none where its own geometry is obeyed.
    void setWindowPlacer(WindowPlacer* placer) { placer_ = placer; }

    void applicationDidFinishLaunching();
    // Builds the panel and its content, hidden, so that a click only shows it.
    // Launching does this once the tray icon is up.
    void preparePanel();
    static constexpr int kPrepareAfterMs = 300;
    // Another launch of the program while this one runs.
    bool applicationShouldHandleReopen();

    void show();
    // Hides the panel, whatever asked (Escape, the menu, recording, settings); the
    // next click on the icon shows it again at once.
    void hidePanel();
    // The hot key and `--toggle`: shows or hides, never held back.
    void toggle();
    // A left click on the icon. Within kHideGuard of a hide that a press outside the
    // panel caused, it does nothing: that press was most likely this very click,
    // seen first (a tray whose icon has no known place, a window manager moving the
    // focus on the press), or the second half of a double click.
    void iconClicked();
    void placeUnderIcon();
    void openSettings();
    void resetPanel();
    void statusMenu(QMenu& menu);

    // Makes the settings window's content; called once, on the first openSettings().
    std::function<QWidget*()> makeSettings;
    // The global hot key, registered at launch to toggle the panel; none leaves it out.
    HotKey* hotKey = nullptr;

    // Where the tray icon is on screen; empty where the tray does not tell.
    // Replaceable so that placement can be exercised without a tray.
    std::function<QRect()> iconGeometry;

    // Started at launch; its check is offered in the status menu.
    void setUpdater(Updater* updater);

    BrowserPanel* panel() const { return panel_; }
    StatusItem* statusItem() const { return statusItem_; }
    SettingsWindow* settingsWindow() const;

  private:
    // The one way the panel goes away; `byPress` arms the guard of iconClicked().
    void hide(bool byPress);
    void outsideClick();
    void outsidePress();
    void recordingDisplay();
    QRect iconRect() const;

    Library& library_;
    Settings& settings_;
    UserDefaults& d_;
    ContentFactory makeContent_;
    StatusItem* statusItem_ = nullptr;
    Recorder* recorder_ = nullptr;
    WindowPlacer* placer_ = nullptr;
    QPointer<Updater> updater_;
    QPointer<BrowserPanel> panel_;
    bool placed_ = false;  // the panel got its first place on screen
    // Where the program last put the panel: what the session is asked for at every
    // showing where the window cannot tell its own frame.
    QRect frame_;
    QPointer<SettingsWindow> settingsWindow_;
    bool outsideMonitor_ = false;
    // Presses anywhere on screen while the panel is shown: window managers that
    // show it without activating it never tell it that it lost activation.
    QPointer<QObject> pressWatch_;
    // When a press outside the panel last hid it; invalid otherwise (and once the
    // panel was shown again).
    QElapsedTimer pressHidden_;
    // The launch found no tray and shows the panel if none comes up soon.
    bool noTrayShowPending_ = false;
};
