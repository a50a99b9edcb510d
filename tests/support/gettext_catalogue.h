#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a gettext catalogue (.mo) of `domain` holding `messages` (original,
// translation) under <root>/<language>/LC_MESSAGES, as msgfmt would.
bool writeGettextCatalogue(const QString& root, const QString& language, const QByteArray& domain,
                           QList<QPair<QByteArray, QByteArray>> messages);
