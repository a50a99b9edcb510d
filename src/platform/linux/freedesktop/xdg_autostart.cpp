/*
 * Keeps one login autostart entry as a .desktop file in a folder. setEnabled(true) writes the
 * entry with the program as its Exec value, and setEnabled(false) deletes the file. isEnabled
 * reads the file back and honours the keys desktops use to switch an entry off. The Exec value
 * passes through quoteExecArgument, which puts desktop-entry quoting under the value's own string
 * escapes.
 */
#include "platform/linux/freedesktop/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

XdgAutostart::XdgAutostart(QString program, QString folder)
    : program_(std::move(program)), folder_(std::move(folder)) {}

QString XdgAutostart::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath() const {
    return folder_ + QStringLiteral("/zivozorid.desktop");
}

// A missing or unreadable file counts as off. Otherwise only the two off keys inside the [Desktop
// Entry] group count, and lines before any group header are skipped.
bool XdgAutostart::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Desktops switch an entry off by marking it hidden rather than deleting it.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) inEntry = line == "[Desktop Entry]";
        if (!inEntry) continue;
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

// Turning off also succeeds when there is no entry to remove. Turning on writes through QSaveFile,
// so the entry appears whole on commit or not at all.
bool XdgAutostart::setEnabled(bool on) {
    if (!on) {
        QFile file(entryPath());
        return !file.exists() || file.remove();
    }
    if (!QDir().mkpath(folder_)) return false;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=zivozorid\n"
                              "Comment=최근 스크린샷과 화면 기록\n"
                              "Exec=%1\n"
                              "Icon=zivozorid\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(quoteExecArgument(program_));
    file.write(entry.toUtf8());
    return file.commit();
}

// Example: a$b holds a reserved $, so it becomes "a\$b" in quotes, and the string escapes then
// double the backslash to "a\\$b". The argument 50% has nothing reserved and stays unquoted as
// 50%%. An empty argument becomes "".
QString XdgAutostart::quoteExecArgument(const QString& argument) {
    // Reserved characters need the argument quoted, and inside quotes `"`, `` ` ``,
    // `$` and `\` take a backslash; `%` is doubled as a field code would otherwise start.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped;
    bool quote = argument.isEmpty();
    for (const QChar ch : argument) {
        if (reserved.contains(ch)) quote = true;
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\') escaped += u'\\';
        escaped += ch;
        if (ch == u'%') escaped += u'%';
    }
    if (quote) escaped = u'"' + escaped + u'"';
    // The value's own string escapes come on top of the quoting.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\n', QStringLiteral("\\n"));
    escaped.replace(u'\t', QStringLiteral("\\t"));
    escaped.replace(u'\r', QStringLiteral("\\r"));
    return escaped;
}
