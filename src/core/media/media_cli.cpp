#include "core/media/media_cli.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

#include "core/durations.h"
#include "core/thumbs.h"

namespace MediaCli {

namespace {

// Larger previews are no previews, and would only invite huge allocations.
constexpr int kMaxSize = 16384;

QUrl fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

int usage(QTextStream& err, const char* text) {
    err << "usage: zivozorid " << text << Qt::endl;
    return kUsageError;
}

}  // namespace

int thumbnail(const QStringList& args, QTextStream& out, QTextStream& err) {
    Q_UNUSED(out);
    constexpr const char* kUsage = "--thumbnail [--size N] FILE OUT.png";
    int size = Thumbs::kDefaultSize;
    QStringList files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (options && arg == u"--") {
            options = false;
        } else if (options && arg == u"--size") {
            if (++i >= args.size()) return usage(err, kUsage);
            bool ok = false;
            size = args[i].toInt(&ok);
            if (!ok || size <= 0 || size > kMaxSize) return usage(err, kUsage);
        } else if (options && arg.startsWith(u'-') && arg.size() > 1) {
            return usage(err, kUsage);
        } else {
            files << arg;
        }
    }
    if (files.size() != 2 || files[0].isEmpty() || files[1].isEmpty()) return usage(err, kUsage);

    const QImage image = Thumbs::make(fileUrl(files[0]), size);
    if (image.isNull()) return 1;
    // Written aside and moved into place, so a failure leaves no file behind.
    QSaveFile target(files[1]);
    if (!target.open(QIODevice::WriteOnly)) return 1;
    // The format the name asks for when Qt can write it, else PNG. (Asking Qt for
    // its list of writable formats would load every image plugin.)
    QImageWriter writer(&target, QFileInfo(files[1]).suffix().toLower().toLatin1());
    if (!writer.canWrite()) writer.setFormat("png");
    // zlib's level 3 rather than its default 6: a third of the time on photos,
    // files about a tenth larger.
    if (writer.format() == "png") writer.setCompression(34);
    if (!writer.write(image)) {
        target.cancelWriting();
        return 1;
    }
    return target.commit() ? 0 : 1;
}

int duration(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1 || args[0].isEmpty() || (args[0].startsWith(u'-') && args[0].size() > 1))
        return usage(err, "--duration FILE");
    out << Durations::read(fileUrl(args[0])) << Qt::endl;
    return 0;
}

}  // namespace MediaCli
