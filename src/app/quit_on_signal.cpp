/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit of the event loop. The signal handler
 * only writes one byte into a pipe, and a socket notifier on the pipe's read end drains it and
 * calls QCoreApplication::quit on the main thread.
 */
#include "app/quit_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace {

int wakeFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

void QuitOnSignal::install() {
    // A second call, or a pipe that cannot be made, installs nothing.
    if (wakeFds[0] >= 0 || ::pipe(wakeFds) != 0) return;
    for (const int fd : wakeFds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    auto* notifier =
        new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        // Several signals may land before the loop wakes, so every byte is drained; the
        // non-blocking read end ends the loop at empty.
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}
