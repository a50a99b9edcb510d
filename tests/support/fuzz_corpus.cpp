/*
 * Builds a reproducible corpus of damaged media files. makeSeeds writes ten small valid files,
 * some drawn by Qt and the rest made by the ffmpeg and heif-enc command-line tools. make then
 * reads them all into memory and writes one mutated copy per case, with one QRandomGenerator
 * seeded from the caller's number choosing the seed file, the mutation and every offset. Draws
 * happen in a fixed order, so adding or removing a single draw shifts every later case.
 */
#include "support/fuzz_corpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

#include "support/file_bytes.h"

namespace FuzzCorpus {

namespace {

// Waits at most two minutes for the tool. Its stdout and stderr are merged, so the message put in
// `error` (which must be non-null) carries whatever it printed. A timeout, a crash or a nonzero
// exit code all count as failure.
bool run(const QString& program, const QStringList& args, QString* error) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + ": " + process.errorString() + ' ' + process.readAll();
        return false;
    }
    return true;
}

// The picture is 96x64 opaque blue with a translucent red corner and an opaque green block, so
// both colour and alpha reach the encoders.
QImage picture() {
    QImage image(96, 64, QImage::Format_ARGB32);
    image.fill(QColor(20, 40, 220));
    QPainter painter(&image);
    painter.fillRect(0, 0, 30, 20, QColor(230, 20, 20, 200));
    painter.fillRect(50, 30, 40, 30, QColor(20, 200, 40));
    return image;
}

bool isMovie(const QString& format) {
    return format == "mov" || format == "mp4" || format == "m4v";
}

// Nothing is written unless every byte fits. A field computed from a tag near either end is then
// harmless: a tag found at 2 gives a length word at -2, which is skipped.
void putBig32(QByteArray& data, qsizetype at, quint32 value) {
    if (at >= 0 && at + 4 <= data.size()) qToBigEndian(value, data.data() + at);
}
void putBig16(QByteArray& data, qsizetype at, quint16 value) {
    if (at >= 0 && at + 2 <= data.size()) qToBigEndian(value, data.data() + at);
}
void putLittle32(QByteArray& data, qsizetype at, quint32 value) {
    if (at >= 0 && at + 4 <= data.size()) qToLittleEndian(value, data.data() + at);
}

// Every place `tag` occurs.
QList<qsizetype> occurrences(const QByteArray& data, const QByteArray& tag) {
    QList<qsizetype> found;
    // Searching again from at + 1 also finds overlapping matches.
    for (qsizetype at = data.indexOf(tag); at >= 0; at = data.indexOf(tag, at + 1))
        found.append(at);
    return found;
}

quint32 hugeValue(QRandomGenerator& random) {
    static const quint32 values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00FFFFFFu,
                                     0x00010000u, 0u,          1u};
    return values[random.bounded(int(std::size(values)))];
}

// Sets one size field the format's header carries to a huge (or zero) value.
void hugeField(QByteArray& data, const QString& format, QRandomGenerator& random) {
    const quint32 huge = hugeValue(random);
    if (format == "png") {
        const QList<qsizetype> chunks = occurrences(data, "IDAT") + occurrences(data, "IHDR");
        if (random.bounded(2) == 0) {
            putBig32(data, 16 + 4 * random.bounded(2), huge);  // IHDR width or height
        } else if (!chunks.isEmpty()) {
            // A chunk's length word sits four bytes before its tag.
            putBig32(data, chunks[random.bounded(chunks.size())] - 4, huge);  // a chunk length
        }
    } else if (format == "jpg") {
        QList<qsizetype> frames = occurrences(data, QByteArray("\xFF\xC0", 2)) +
                                  occurrences(data, QByteArray("\xFF\xC2", 2));
        const QList<qsizetype> segments = occurrences(data, QByteArray("\xFF\xDB", 2)) +
                                          occurrences(data, QByteArray("\xFF\xC4", 2));
        // Half the time this writes a 16-bit field five or seven bytes past one of the first pair
        // of markers. Otherwise, or when none occurs, it writes the word after one of the second
        // pair, with the top bit forced so it is at least 0x8000.
        if (!frames.isEmpty() && random.bounded(2) == 0)
            putBig16(data, frames[random.bounded(frames.size())] + 5 + 2 * random.bounded(2),
                     quint16(huge));
        else if (!segments.isEmpty())
            putBig16(data, segments[random.bounded(segments.size())] + 2, quint16(huge | 0x8000));
    } else if (format == "gif") {
        // Any comma byte counts here, so the field five bytes on may fall anywhere in the data.
        const QList<qsizetype> images = occurrences(data, ",");
        if (!images.isEmpty() && random.bounded(2) == 0) {
            const qsizetype at = images[random.bounded(images.size())] + 5;
            if (at + 2 <= data.size()) qToLittleEndian(quint16(huge), data.data() + at);
        } else if (data.size() >= 10) {
            qToLittleEndian(quint16(huge), data.data() + 6 + 2 * random.bounded(2));
        }
    } else if (format == "bmp") {
        static const int fields[] = {2, 10, 14, 18, 22, 34};  // sizes, offsets, width, height
        putLittle32(data, fields[random.bounded(int(std::size(fields)))], huge);
    } else if (format == "tif") {
        // The first directory: its entry count, or one entry's count or value.
        quint32 ifd = data.size() >= 8 ? qFromLittleEndian<quint32>(data.constData() + 4) : 0;
        // The directory offset is read little-endian from bytes 4 to 7. Nothing changes unless its
        // two-byte entry count fits in the file.
        if (ifd + 2 <= quint32(data.size())) {
            const int entry = random.bounded(8);
            // One time in three this hits the entry count itself. Otherwise it writes a word 4 or
            // 8 bytes into one of the first eight 12-byte entries: with the directory at 8 and
            // entry 3, the write lands at byte 50 or 54.
            if (random.bounded(3) == 0)
                qToLittleEndian(quint16(huge), data.data() + ifd);
            else
                putLittle32(data, qsizetype(ifd) + 2 + entry * 12 + 4 + 4 * random.bounded(2),
                            huge);
        }
    } else if (format == "webp") {
        // "VP8" matches every chunk tag that begins with it, and the little-endian word four bytes
        // on is that chunk's size.
        const QList<qsizetype> chunks = occurrences(data, "VP8");
        if (!chunks.isEmpty() && random.bounded(2) == 0)
            putLittle32(data, chunks[random.bounded(chunks.size())] + 4, huge);
        else
            putLittle32(data, 4, huge);  // the RIFF size
    } else {
        // ISO media files (HEIC, MOV, MP4): a box's size, or a count or
        // dimension inside one of the boxes the readers parse first.
        static const char* const boxes[] = {"ftyp", "meta", "iloc", "iinf", "ipco", "ispe",
                                            "moov", "trak", "mdia", "minf", "stbl", "stsz",
                                            "stco", "stts", "stsc", "mvhd", "tkhd", "mdhd",
                                            "hdlr", "mdat", "avcC", "hvcC", "pitm", "iprp"};
        QList<qsizetype> found;
        // Up to eight box names are drawn until one occurs in the file. When none does, the file
        // is left unchanged.
        for (int tries = 0; tries < 8 && found.isEmpty(); ++tries)
            found = occurrences(data, boxes[random.bounded(int(std::size(boxes)))]);
        if (found.isEmpty()) return;
        const qsizetype at = found[random.bounded(found.size())];
        // The size word sits four bytes before the tag. Full-box fields start eight bytes after
        // the tag, past the tag and its version-and-flags word, and the default case picks one of
        // the first four.
        switch (random.bounded(3)) {
            case 0:
                putBig32(data, at - 4, huge);  // the box size
                break;
            case 1:
                putBig32(data, at - 4,
                         random.bounded(2));  // 0: to the end; 1: a 64-bit size follows
                break;
            default:
                putBig32(data, at + 8 + 4 * random.bounded(4), huge);  // a field of a full box
                break;
        }
    }
}

}  // namespace

// The list order is png, jpg, tif, webp, bmp, gif, heic, mov, mp4, m4v, and make indexes by it, so
// reordering changes every case for a given seed number. Files already written stay in `dir` when
// a later step fails.
QStringList makeSeeds(const QString& dir, QString* error) {
    QStringList seeds;
    const QImage image = picture();
    for (const char* format : {"png", "jpg", "tif", "webp", "bmp"}) {
        const QString path = dir + "/seed." + format;
        QImage stored = QString(format) == "jpg" || QString(format) == "bmp"
                            ? image.convertToFormat(QImage::Format_RGB32)
                            : image;
        if (!stored.save(path, nullptr, 90)) {
            *error = "cannot write " + path;
            return {};
        }
        seeds.append(path);
    }
    const QString png = dir + "/seed.png";
    if (!run("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-i", png, dir + "/seed.gif"},
             error) ||
        !run("heif-enc", {"-q", "60", png, "-o", dir + "/seed.heic"}, error))
        return {};
    seeds << dir + "/seed.gif" << dir + "/seed.heic";
    // Each movie is one second of a 96x64 test pattern at 10 frames per second with a sine tone.
    // Only the output suffix differs, and ffmpeg picks the container from it.
    for (const char* format : {"mov", "mp4", "m4v"}) {
        const QString path = dir + "/seed." + format;
        if (!run("ffmpeg",
                 {"-nostdin",  "-loglevel", "error",   "-y",
                  "-f",        "lavfi",     "-i",      "testsrc=size=96x64:rate=10:duration=1",
                  "-f",        "lavfi",     "-i",      "sine=duration=1",
                  "-shortest", "-c:v",      "libx264", "-preset",
                  "ultrafast", "-pix_fmt",  "yuv420p", "-c:a",
                  "aac",       path},
                 error))
            return {};
        seeds.append(path);
    }
    return seeds;
}

QList<Case> make(const QStringList& seeds, quint32 seed, int count, const QString& dir) {
    QList<QByteArray> contents;
    for (const QString& path : seeds) contents.append(fileBytes(path));
    QRandomGenerator random(seed);
    QList<Case> cases;
    // No seeds means no cases. An unwritable case is skipped, so fewer than `count` may come back,
    // but its index and draws are still used, so later cases keep their names and bytes.
    for (int i = 0; i < count && !seeds.isEmpty(); ++i) {
        const int which = random.bounded(int(seeds.size()));
        const QString format = QFileInfo(seeds[which]).suffix();
        QByteArray data = contents[which];
        QString suffix = format;
        static const char* const mutations[] = {"cut", "flip", "huge", "misnamed"};
        const QString mutation = mutations[random.bounded(4)];
        if (mutation == "cut") {
            // This keeps a random prefix shorter than the file: a 1000-byte seed keeps 0 to 999
            // bytes, and an empty seed stays empty.
            data.truncate(random.bounded(int(std::max<qsizetype>(data.size(), 1))));
        } else if (mutation == "flip") {
            const int flips = 1 + random.bounded(16);
            // Half the time in the first bytes, where the headers are.
            const int span =
                int(random.bounded(2) ? std::min<qsizetype>(data.size(), 512) : data.size());
            // Flips 1 to 16 single bits. An empty file has span 0 and is left alone.
            for (int f = 0; f < flips && span > 0; ++f)
                data[random.bounded(span)] ^= char(1 << random.bounded(8));
        } else if (mutation == "huge") {
            hugeField(data, format, random);
        } else {
            // Movies are named .png and every picture .mov. Half the time the file is also cut to
            // between half and all of its length, so 1000 bytes keep 500 to 1000.
            suffix = isMovie(format) ? "png" : "mov";
            // Now and then broken as well as misnamed.
            if (random.bounded(2))
                data.truncate(data.size() / 2 + random.bounded(int(data.size() / 2 + 1)));
        }
        // For example: case-00007-jpg-misnamed.mov.
        const QString path = QString("%1/case-%2-%3-%4.%5")
                                 .arg(dir)
                                 .arg(i, 5, 10, QChar('0'))
                                 .arg(format, mutation, suffix);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) continue;
        cases.append({path, format, mutation});
    }
    return cases;
}

}  // namespace FuzzCorpus
