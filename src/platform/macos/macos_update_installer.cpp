#include "platform/macos/macos_update_installer.h"

#include "platform/macos/tool_run.h"

namespace {
// A fixed tool path as a single-quoted shell word.
QString quoted(QString path) {
    return u'\'' + path.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
}  // namespace

// ditto's status is not looked at: codesign judges what it unpacked.
bool MacUpdateInstaller::unpack(const QString& archive, const QString& folder) {
    ToolRun::run(tools_.ditto, {QStringLiteral("-x"), QStringLiteral("-k"), archive, folder});
    return true;
}

bool MacUpdateInstaller::verify(const QString& bundle) {
    return ToolRun::run(tools_.codesign, {QStringLiteral("--verify"), QStringLiteral("--deep"),
                                          QStringLiteral("--strict"), bundle})
        .ok;
}

std::optional<QString> MacUpdateInstaller::team(const QString& bundle) {
    return teamOf(ToolRun::run(tools_.codesign, {QStringLiteral("-dv"), bundle}).text);
}

std::optional<QString> MacUpdateInstaller::teamOf(const QString& report) {
    static const QString kKey = QStringLiteral("TeamIdentifier=");
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(kKey)) continue;
        const QString value = line.mid(kKey.size());
        if (value.isEmpty() || value == u"not set") return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// Moves the installed bundle aside rather than deleting it, so that a failed copy
// puts it back and the user always keeps a program that starts.
QString MacUpdateInstaller::replacementScript() const {
    const QString ditto = quoted(tools_.ditto);
    const QString open = quoted(tools_.open);
    return QStringLiteral(R"sh(while kill -0 "$1" 2>/dev/null; do sleep 0.2; done
old="$2.zivozorid-old.$$"
if ! mv -- "$2" "$old"; then %2 "$2"; exit 1; fi
if %1 "$3" "$2"; then
  %2 "$2"
  rm -rf -- "$old"
else
  rm -rf -- "$2"
  mv -- "$old" "$2"
  %2 "$2"
  exit 1
fi
)sh")
        .arg(ditto, open);
}
