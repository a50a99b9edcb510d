/*
 * Builds a .mo catalogue in memory and writes it to <root>/<language>/LC_MESSAGES/<domain>.mo,
 * creating the folders first. The file is a header of seven 32-bit words, then two tables of
 * (length, offset) pairs, originals first and translations second. Every string follows with a
 * terminating zero, all in the machine's own byte order.
 */
#include "support/gettext_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

bool writeGettextCatalogue(const QString& root, const QString& language, const QByteArray& domain,
                           QList<QPair<QByteArray, QByteArray>> messages) {
    const QString path = root + u'/' + language + QStringLiteral("/LC_MESSAGES/") +
                         QString::fromUtf8(domain) + ".mo";
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // The empty original, which holds the charset header, sorts before every other.
    messages.append(
        qMakePair(QByteArray(), QByteArray("Content-Type: text/plain; charset=UTF-8\n")));
    // Sorted by original, as the reader searches them by bisection.
    std::sort(messages.begin(), messages.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // With two messages plus the header entry, count is 3: the translation table starts at 52 and
    // the strings start at 76.
    const quint32 count = quint32(messages.size());
    const quint32 originalTable = 28;
    const quint32 translationTable = originalTable + 8 * count;
    quint32 next = translationTable + 8 * count;
    const auto word = [](QByteArray& out, quint32 value) {
        out.append(reinterpret_cast<const char*>(&value), 4);  // the reader takes either byte order
    };
    QByteArray head, tables, strings;
    for (quint32 value : {0x950412deu, 0u, count, originalTable, translationTable, 0u, next})
        word(head, value);
    for (const bool original : {true, false}) {
        for (const auto& [from, to] : messages) {
            const QByteArray& text = original ? from : to;
            word(tables, quint32(text.size()));
            word(tables, next);
            strings += text + '\0';
            next += quint32(text.size()) + 1;
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head + tables + strings) > 0;
}
