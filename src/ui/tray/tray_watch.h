#pragma once

#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;

// Whether a tray runs that can show our icon: a StatusNotifierItem host's watcher
// on the session bus, or on X11 an XEmbed tray. A program started before its tray
// (at login) waits for it: Qt looks for the watcher once, when the first tray icon
// is made, and an icon made too early never shows.
class TrayWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFirstPollMs = 250;
    static constexpr int kLongestPollMs = 2000;

    explicit TrayWatch(QObject* parent = nullptr);

    bool available() const;
    // Whether the tray is a StatusNotifierItem host (rather than an XEmbed tray).
    bool statusNotifierHost() const;

  Q_SIGNALS:
    // Once, when a tray comes up after the watch was made without one.
    void appeared();

  private:
    void check();

    QDBusServiceWatcher* busWatch_ = nullptr;
    // XEmbed trays announce themselves only to those who watch the root window:
    // asked again, less and less often.
    QTimer poll_;
    bool seen_ = false;
};
