#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own. Its configuration names no service folder,
// so nothing installed on the machine (a desktop portal, a file manager) is started
// on it or takes a name that a test's stand-in wants: only what the test runs is there.
class PrivateBus {
  public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and waits for its address; fails the running test (check
    // QTest::currentTestFailed() after it) when it cannot.
    void start();
    // Empty until started.
    QString address() const { return address_; }

  private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};
