/*
 * Looks up messages in another program's gettext catalogue and falls back to the untranslated
 * msgid. It also turns back translations that are unfit to be a folder name.
 */
#include "core/sources/catalogue.h"

#include <libintl.h>

QString Catalogue::translate(const char* domain, const char* msgid, const QByteArray& localeDir) {
    if (!localeDir.isEmpty()) bindtextdomain(domain, localeDir.constData());
    // Set on every call so that dgettext returns UTF-8, which matches fromUtf8 below.
    bind_textdomain_codeset(domain, "UTF-8");
    const char* text = dgettext(domain, msgid);
    return QString::fromUtf8(text ? text : msgid);
}

QString Catalogue::folderName(const char* domain, const char* msgid, const QByteArray& localeDir) {
    const QString text = translate(domain, msgid, localeDir);
    // A translation that could smuggle in a path is no folder name.
    if (text.isEmpty() || text.contains(u'/') || text == u"." || text == u"..")
        return QString::fromUtf8(msgid);
    return text;
}
