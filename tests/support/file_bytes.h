#pragma once

#include <QByteArray>
#include <QString>

// A whole file's bytes; empty when it cannot be read (a missing file reads as empty).
QByteArray fileBytes(const QString& path);
