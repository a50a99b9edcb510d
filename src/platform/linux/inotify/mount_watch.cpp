#include "platform/linux/inotify/mount_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

MountWatch::MountWatch(QObject* parent) : QObject(parent) {
    // poll() reports the mount table with an exceptional condition (POLLPRI) once
    // after each change: the poll itself clears it, nothing needs reading.
    fd_ = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatch::changed);
}

MountWatch::~MountWatch() {
    delete notifier_;
    if (fd_ >= 0) close(fd_);
}
