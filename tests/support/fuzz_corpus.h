#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Broken files made from real ones, reproducibly: the same seeds, seed number
// and count give the same files, so a failure found once is found again.
namespace FuzzCorpus {

struct Case {
    QString path;
    QString format;    // the seed's format, by its suffix
    QString mutation;  // cut, flip, huge, misnamed
};

// Small real files of every supported format in `dir`: pictures written by Qt,
// ffmpeg and heif-enc, movies by ffmpeg. Empty, with `error` set, when a tool is
// missing or fails.
QStringList makeSeeds(const QString& dir, QString* error);

// `count` broken files in `dir`, each from one of `seeds`: cut at a random
// point, random bytes flipped, size fields in the headers set huge, or a
// picture named as a movie and a movie as a picture.
QList<Case> make(const QStringList& seeds, quint32 seed, int count, const QString& dir);

}  // namespace FuzzCorpus
