/*
 * Builds the fixture's objects in declaration order. It adds waits that let the event loop run
 * until the library's list, or its count of published lists, reaches a target, and on timeout
 * warns with the value it saw.
 */
#include "support/library_fixture.h"

#include <QDir>
#include <QTest>

#include "support/shot_files.h"

namespace {

QString made(const QString& folder) {
    if (!QDir().mkpath(folder)) qFatal("cannot make %s", qPrintable(folder));
    return folder;
}

}  // namespace

// Initialisers run in member order. ownHome_ is declared first so home can read its path, and the
// shots folder exists before the screenshot tool and settings see it. The spy is built last, so it
// counts only lists published after the library was constructed.
LibraryFixture::LibraryFixture(FolderWatch* watch, const QString& home)
    : ownHome_(home.isEmpty() ? std::make_unique<QTemporaryDir>() : nullptr),
      home(ownHome_ ? ownHome_->path() : home),
      folder(made(this->home + QStringLiteral("/shots"))),
      store(this->home + QStringLiteral("/defaults.json")),
      system(folder),
      settings(store, system),
      library(settings, watch),
      publications(&library, &Library::shotsChanged) {}

bool LibraryFixture::writePicture(const QString& name, const QColor& colour) const {
    return ShotFiles::writePicture(path(name), colour);
}

bool LibraryFixture::listed(qsizetype count, int timeoutMs) const {
    if (QTest::qWaitFor([&] { return library.shots().size() == count; }, timeoutMs)) return true;
    qWarning("the library lists %lld shots, not %lld", qlonglong(library.shots().size()),
             qlonglong(count));
    return false;
}

bool LibraryFixture::rescanned(qsizetype count, bool initial) {
    library.rescan(initial);
    return listed(count);
}

bool LibraryFixture::published(qsizetype count, int timeoutMs) const {
    if (QTest::qWaitFor([&] { return publications.size() == count; }, timeoutMs)) return true;
    qWarning("the library published %lld lists, not %lld", qlonglong(publications.size()),
             qlonglong(count));
    return false;
}
