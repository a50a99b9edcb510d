/*
 * Makes one launch per user the running program, while later launches hand it a one-line request
 * over a local socket. handOverOrListen takes a lock file, tries notifyRunning, and only when
 * nobody answers calls listen. The listener turns each line it reads into one of three signals and
 * then closes the connection, which the sending side waits for.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr char kReopen[] = "reopen\n";
constexpr char kToggle[] = "toggle\n";
constexpr char kSettings[] = "settings\n";
constexpr int kTimeoutMs = 1000;

// Reopen, and any value the switch does not name, sends the reopen line.
const char* lineOf(SingleInstance::Request request) {
    switch (request) {
        case SingleInstance::Request::Toggle:
            return kToggle;
        case SingleInstance::Request::Settings:
            return kSettings;
        case SingleInstance::Request::Reopen:
            break;
    }
    return kReopen;
}
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

QString SingleInstance::defaultName() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    // The user id in the name keeps users who share the temporary folder apart.
    return dir + QStringLiteral("/zivozorid-%1.sock").arg(getuid());
}

bool SingleInstance::handOverOrListen(Request request) {
    const QByteArray lockPath = QFile::encodeName(name_ + QStringLiteral(".lock"));
    // When the lock file cannot be opened or locked, the check and the listen still run, only
    // unguarded.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Held only for the check and the listen, which time out within seconds; the
    // kernel drops it when a holder dies.
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    const bool handedOver = notifyRunning(request);
    if (!handedOver) listen();
    if (locked) ::flock(fd, LOCK_UN);
    if (fd >= 0) ::close(fd);
    return handedOver;
}

bool SingleInstance::notifyRunning(Request request) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    socket.write(lineOf(request));
    if (!socket.waitForBytesWritten(kTimeoutMs)) return false;
    // The running instance closes the connection once it has read the request.
    socket.waitForDisconnected(kTimeoutMs);
    return true;
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    // Only the user who owns the socket may connect to it.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Left behind by a program that did not exit cleanly: nobody answered above.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // Each connection deletes itself once it is closed.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Lines are compared with their trailing newline, and unknown lines are ignored;
                // the connection is closed after the lines available in this read.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    if (line == kReopen)
                        Q_EMIT reopened();
                    else if (line == kToggle)
                        Q_EMIT toggleRequested();
                    else if (line == kSettings)
                        Q_EMIT settingsRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}
