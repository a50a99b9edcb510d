/*
 * Keeps settings as one JSON object in memory, loaded from a file when the store is built and
 * written back to it after changes. Each setter updates the object and calls changed(), which
 * marks the store dirty and restarts a single-shot timer; when the timer fires, flush writes the
 * whole object through QSaveFile. The writable_ flag gates all writing: a read-only store, a file
 * that cannot be read, and an unparsable file that could not be moved aside all leave it false.
 * Getters return nullopt whenever the stored JSON type does not match the one asked for.
 */
#include "core/settings/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

// Off by default: nothing about the store reaches what the program prints.
Q_LOGGING_CATEGORY(lcDefaults, "zivozorid.defaults", QtCriticalMsg)

UserDefaults::UserDefaults(QString path, Access access) : path_(std::move(path)) {
    // load runs first because it may clear writable_ itself; ReadOnly then clears it regardless,
    // so changes stay in memory only.
    load(access);
    if (access == Access::ReadOnly) writable_ = false;
    // Each change restarts this single-shot timer, so a burst of changes produces one write, 300
    // ms after the last of them.
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(kWriteDelayMs);
    writeTimer_.callOnTimeout([this] { flush(); });
}

// Writes any change still waiting on the timer, so one made just before shutdown is not lost.
UserDefaults::~UserDefaults() {
    flush();
}

QString UserDefaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zivozorid/defaults.json");
}

void UserDefaults::load(Access access) {
    const QFileInfo info(path_);
    // A missing file is the normal first run: the store starts empty and stays writable.
    if (!info.exists()) return;
    // Something is there that cannot be read (a folder, no permission, an I/O
    // error): it may be perfectly good settings, so it stays as it is and is
    // never replaced by this run's.
    const auto unreadable = [this](const QString& why) {
        writable_ = false;
        qCWarning(lcDefaults).noquote() << "cannot read" << path_ << "(" + why + ");"
                                        << "running on defaults and leaving it as it is";
    };
    if (info.isDir()) return unreadable(QStringLiteral("a folder"));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return unreadable(file.errorString());
    file.close();

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        values_ = doc.object();
        return;
    }
    // A read-only store leaves an unparsable file where it is and starts empty.
    if (access == Access::ReadOnly) return;
    // Moved rather than copied, so that launches which write nothing do not pile up
    // copies of the same file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".unreadable-") + stamp;
    // An existing name, or a dangling symlink (for which exists() reports false), moves on to
    // "-2", "-3" and so on, so nothing is ever renamed over.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path_ + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    // When the rename fails, writing is switched off, so the unparsable file is not replaced by
    // this run's values.
    if (QFile::rename(path_, aside)) {
        keptAside_ = aside;
        qCWarning(lcDefaults) << "unparsable settings file moved to" << aside;
    } else {
        writable_ = false;
        qCWarning(lcDefaults) << "unparsable settings file left in place:" << path_;
    }
}

void UserDefaults::changed() {
    // On a store that cannot write, setters still change the in-memory values, but nothing is
    // marked for writing.
    if (!writable_) return;
    dirty_ = true;
    writeTimer_.start();
}

void UserDefaults::flush() {
    writeTimer_.stop();
    if (!dirty_) return;
    // Cleared before the write is attempted, so a failed write is not retried until the next
    // change.
    dirty_ = false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file whole.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDefaults) << "cannot write" << path_ << file.errorString();
        return;
    }
    file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
    if (!file.commit()) qCWarning(lcDefaults) << "cannot write" << path_ << file.errorString();
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QJsonValue v = values_.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<bool> UserDefaults::boolean(const QString& key) const {
    const QJsonValue v = values_.value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::integer(const QString& key) const {
    const QJsonValue v = values_.value(key);
    if (!v.isDouble()) return std::nullopt;
    // toInteger() answers its fallback for fractions and numbers beyond qint64, so two
    // different fallbacks tell those apart from a stored whole number.
    const qint64 n = v.toInteger(0);
    if (n != v.toInteger(1)) return std::nullopt;
    return n;
}

std::optional<QStringList> UserDefaults::stringList(const QString& key) const {
    const QJsonValue v = values_.value(key);
    if (!v.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : v.toArray()) {
        // A single non-string element makes the whole key read as absent rather than as a
        // shortened list.
        if (!item.isString()) return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

void UserDefaults::setString(const QString& key, const QString& value) {
    values_.insert(key, value);
    changed();
}

void UserDefaults::setBool(const QString& key, bool value) {
    values_.insert(key, value);
    changed();
}

void UserDefaults::setInteger(const QString& key, qint64 value) {
    values_.insert(key, value);
    changed();
}

void UserDefaults::setStringList(const QString& key, const QStringList& value) {
    values_.insert(key, QJsonArray::fromStringList(value));
    changed();
}

void UserDefaults::remove(const QString& key) {
    values_.remove(key);
    changed();
}
