/*
 * Carries out file actions through a Workspace: the platform's by default, or a process-wide
 * override set by setWorkspace. Open, reveal, copy and copyPaths emit acted(). trash() keeps what
 * the Workspace reports as trashed so that undoTrash() can restore it. Both of these rescan the
 * library afterwards; trash() also clears the selection and emits trashed() only when something
 * went.
 */
#include "ui/files/file_actions.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <memory>

#include "core/library/selection.h"
#include "core/library/shot_library.h"
#include "platform/platform.h"

namespace {

// Shared by every FileActions; null means the platform's workspace is used.
Workspace* chosen = nullptr;

// The whole picture, turned upright, or a null image when the file is none.
QImage loadImage(const QUrl& url) {
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace

FileActions::FileActions(Library& library, Selection& selection, QObject* parent)
    : QObject(parent), library_(library), selection_(selection) {}

Workspace& FileActions::workspace() {
    if (chosen) return *chosen;
    // Made once, on the first use without an override, and kept for the rest of the program's
    // life.
    static const std::unique_ptr<Workspace> platform = Platform::makeWorkspace();
    return *platform;
}

void FileActions::setWorkspace(Workspace* workspace) {
    chosen = workspace;
}

void FileActions::open(const QList<QUrl>& urls) {
    Q_EMIT acted();
    for (const QUrl& url : urls) workspace().open(url);
}

void FileActions::reveal(const QList<QUrl>& urls) {
    Q_EMIT acted();
    workspace().reveal(urls);
}

QMimeData* FileActions::clipboardData(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    // Only a single file is decoded as an image; with several files, the clipboard holds the URLs,
    // the special file list and the paths.
    if (urls.size() == 1) {
        const QImage image = loadImage(urls.first());
        if (!image.isNull()) data->setImageData(image);
    }
    data->setUrls(urls);
    // GNOME-family file managers paste files only from this form.
    QByteArray gnome = "copy";
    QStringList paths;
    for (const QUrl& url : urls) {
        // Each line after the leading word is one percent-encoded URL.
        gnome += '\n' + url.toEncoded();
        paths << url.toLocalFile();
    }
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setText(paths.join(u'\n'));
    return data;
}

void FileActions::copy(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    Q_EMIT acted();
    QGuiApplication::clipboard()->setMimeData(clipboardData(urls));
}

void FileActions::copyPaths(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    Q_EMIT acted();
    QStringList paths;
    for (const QUrl& url : urls) paths << url.toLocalFile();
    QGuiApplication::clipboard()->setText(paths.join(u'\n'));
}

void FileActions::trash(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    const QList<Workspace::Trashed> gone = workspace().trash(urls);
    // An empty result keeps the previous undo list, so a trash that moved nothing does not lose an
    // earlier undo.
    if (!gone.isEmpty()) lastTrash_ = gone;
    selection_.clear();
    library_.rescan(false);
    if (!gone.isEmpty()) Q_EMIT trashed(int(gone.size()));
}

void FileActions::undoTrash() {
    if (lastTrash_.isEmpty()) return;
    workspace().restore(lastTrash_);
    lastTrash_.clear();
    library_.rescan(false);
    Q_EMIT acted();
}
