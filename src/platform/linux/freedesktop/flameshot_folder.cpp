/*
 * Points Flameshot's save folder at a given folder by rewriting the single savePath key of its INI
 * file. setSaveFolder encodes the folder the way QSettings does through qtIniString and hands the
 * line to IniKeyEdit::write. It then reads the file back and fails unless the key holds exactly
 * the encoded value. Any problem is logged and returned; an empty string means success.
 */
#include "platform/linux/freedesktop/flameshot_folder.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <utility>

#include "platform/linux/freedesktop/ini_key_edit.h"

namespace {

// Messages below critical level are off by default for this category, so the warnings here show
// only when enabled through QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcFlameshot, "zivozorid.flameshot", QtCriticalMsg)

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

FlameshotFolder::FlameshotFolder(QString configDir, QStringList toolDirs)
    : configDir_(std::move(configDir)), toolDirs_(std::move(toolDirs)) {}

QString FlameshotFolder::configPath() const {
    return configDir_ + QStringLiteral("/flameshot/flameshot.ini");
}

bool FlameshotFolder::present() const {
    return QFile::exists(configPath()) ||
           !QStandardPaths::findExecutable(QStringLiteral("flameshot"), toolDirs_).isEmpty();
}

QByteArray FlameshotFolder::qtIniString(const QString& text) {
    QByteArray out;
    // Qt reads "@..." as a typed value; a text of its own starts "@@".
    if (text.startsWith(u'@')) out += '@';
    bool quote = false;
    // After a \x escape a hex digit would read as part of it.
    bool escapeHex = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=') quote = true;
        // escapeHex stays set through a whole run of hex digits, since continue skips its reset:
        // "é5a" gives \xe9\x35\x61, not \xe95a.
        if (escapeHex && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHex = false;
        switch (c) {
            case u'\\':
                out += "\\\\";
                break;
            case u'"':
                out += "\\\"";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                // Other control characters and every non-ASCII UTF-16 unit are hex escaped; a
                // surrogate pair becomes two escapes, one per unit.
                if (c < 0x20 || c >= 0x7f) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeHex = true;
                } else {
                    out += char(c);
                }
        }
    }
    // Quoting is decided on the escaped output, so a leading or trailing blank, or any of ; , =
    // anywhere, wraps the whole value once.
    if (quote || out.startsWith(' ') || out.endsWith(' ')) out = '"' + out + '"';
    return out;
}

QString FlameshotFolder::setSaveFolder(const QString& folder) {
    const QByteArray value = qtIniString(folder);
    QString problem = IniKeyEdit::write(configPath(), "General", "savePath", value);
    if (problem.isEmpty()) {
        QFile check(configPath());
        // Read back because the write can report success while the file still holds another value;
        // a missing key gives an empty optional, which never equals the value.
        if (!check.open(QIODevice::ReadOnly) ||
            IniKeyEdit::value(check.readAll(), "General", "savePath") != value)
            problem = QStringLiteral("%1 was not changed").arg(configPath());
    }
    if (!problem.isEmpty()) qCWarning(lcFlameshot) << "Flameshot:" << problem;
    return problem;
}
