#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when anything is mounted or unmounted. A mount shows no inotify event
// on the folder it covers, so a folder on a disk plugged in later is noticed
// only this way.
class MountWatch : public QObject {
    Q_OBJECT
  public:
    explicit MountWatch(QObject* parent = nullptr);
    ~MountWatch() override;

  Q_SIGNALS:
    void changed();

  private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
