#include "app/media_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>
#include <optional>

#include "app/usage.h"
#include "core/media/movie_duration.h"
#include "core/previews/durations.h"
#include "core/previews/png_writer.h"
#include "core/previews/thumbs.h"

namespace MediaCli {

namespace {

// Larger previews are no previews, and would only invite huge allocations.
constexpr int kMaxSize = 16384;

QUrl fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

int fail(QTextStream& err, const QString& path, const QString& why) {
    err << "zivozorid: " << path << ": " << why << Qt::endl;
    return 1;
}

// Why a file given to read cannot be: empty when it can be opened.
QString unreadable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("no such file");
    if (info.isDir()) return QStringLiteral("is a folder");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    return {};
}

}  // namespace

int thumbnail(const QStringList& args, QTextStream& out, QTextStream& err) {
    Q_UNUSED(out);
    int size = Thumbs::kDefaultSize;
    QStringList files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (options && arg == u"--") {
            options = false;
        } else if (options && arg == u"--size") {
            if (++i >= args.size()) return Usage::error(err, {Usage::kThumbnail});
            bool ok = false;
            size = args[i].toInt(&ok);
            if (!ok || size <= 0 || size > kMaxSize) return Usage::error(err, {Usage::kThumbnail});
        } else if (options && arg.startsWith(u'-') && arg.size() > 1) {
            return Usage::error(err, {Usage::kThumbnail});
        } else {
            files << arg;
        }
    }
    if (files.size() != 2 || files[0].isEmpty() || files[1].isEmpty())
        return Usage::error(err, {Usage::kThumbnail});

    if (const QString why = unreadable(files[0]); !why.isEmpty()) return fail(err, files[0], why);
    const QFileInfo outInfo(files[1]);
    if (!outInfo.absoluteDir().exists())
        return fail(err, files[1], QStringLiteral("no such folder"));
    if (outInfo.isDir()) return fail(err, files[1], QStringLiteral("is a folder"));
    const QImage image = Thumbs::make(fileUrl(files[0]), size);
    if (image.isNull())
        return fail(err, files[0], QStringLiteral("not a picture or movie that can be previewed"));
    // Written aside and moved into place, so a failure leaves no file behind.
    QSaveFile target(files[1]);
    if (!target.open(QIODevice::WriteOnly)) return fail(err, files[1], target.errorString());
    // The format the name asks for when Qt can write it, else PNG. (Asking Qt for
    // its list of writable formats would load every image plugin.)
    const QByteArray suffix = QFileInfo(files[1]).suffix().toLower().toLatin1();
    std::optional<QImageWriter> writer;
    if (!suffix.isEmpty() && suffix != "png") {
        writer.emplace(&target, suffix);
        if (!writer->canWrite()) writer.reset();
    }
    // A PNG in stored blocks: the cheapest valid one, and no image plugin loaded
    // to write it (Qt's writer asks every plugin first).
    const bool written = writer ? writer->write(image) : target.write(PngWriter::stored(image)) > 0;
    if (!written) {
        target.cancelWriting();
        return fail(err, files[1], writer ? writer->errorString() : target.errorString());
    }
    if (!target.commit()) return fail(err, files[1], target.errorString());
    return 0;
}

int duration(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1 || args[0].isEmpty() || (args[0].startsWith(u'-') && args[0].size() > 1))
        return Usage::error(err, {Usage::kDuration});
    const QString& path = args[0];
    if (const QString why = unreadable(path); !why.isEmpty()) return fail(err, path, why);
    const std::optional<double> seconds = MovieDuration::seconds(fileUrl(path).toLocalFile());
    if (!seconds)
        return fail(err, path, QStringLiteral("not a movie, or its length cannot be read"));
    out << Durations::text(*seconds) << Qt::endl;
    return 0;
}

}  // namespace MediaCli
