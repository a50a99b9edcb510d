/*
 * Carries out file actions on a freedesktop session. Files open through xdg-open. Reveal goes
 * through the FileManager1 D-Bus service, opening the containing folder as fallback. Trashing and
 * restoring go through XdgTrash. reveal returns at once; the D-Bus answer is handled later in the
 * event loop.
 */
#include "platform/linux/freedesktop/linux_workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>

#include "platform/linux/freedesktop/xdg_trash.h"

namespace {

// A file manager that does not answer within this is taken as absent.
constexpr int kRevealTimeoutMs = 3000;

bool openPath(const QString& path) {
    // An absolute path never reads as an option of xdg-open.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

}  // namespace

bool LinuxWorkspace::open(const QUrl& file) {
    if (!file.isLocalFile()) return false;
    return openPath(QFileInfo(file.toLocalFile()).absoluteFilePath());
}

void LinuxWorkspace::reveal(const QList<QUrl>& files) {
    if (files.isEmpty()) return;
    QStringList uris;
    for (const QUrl& url : files) uris << QString::fromUtf8(url.toEncoded());
    // The fallback opens only the first file's folder, even when the files lie in several.
    const QString folder = QFileInfo(files.first().toLocalFile()).absolutePath();
    auto fallback = [folder] { openPath(folder); };

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // The watcher is deleted once the answer or the timeout arrives, and the caller never waits
    // for it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kRevealTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback](QDBusPendingCallWatcher* w) {
                         // Any error, a timeout or no file manager on the bus included, opens the
                         // folder instead.
                         if (w->isError()) fallback();
                         w->deleteLater();
                     });
}

QList<Workspace::Trashed> LinuxWorkspace::trash(const QList<QUrl>& files) {
    QList<Trashed> out;
    for (const QUrl& url : files)
        if (url.isLocalFile())
            if (auto t = XdgTrash::put(url.toLocalFile())) out.push_back(*t);
    return out;
}

QStringList LinuxWorkspace::restore(const QList<Trashed>& files) {
    QStringList out;
    for (const Trashed& t : files) {
        const QString back = XdgTrash::restore(t);
        if (!back.isEmpty()) out << back;
    }
    return out;
}
