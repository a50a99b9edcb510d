#pragma once

#include <QByteArray>
#include <QString>

// A message of another program's gettext catalogue, in the language the program
// runs in (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as gettext decides).
namespace Catalogue {

// `msgid` itself where the catalogue has no translation. `localeDir` overrides
// where the catalogues are looked up (empty: the system's).
QString translate(const char* domain, const char* msgid, const QByteArray& localeDir = {});

// A translation that may name a folder: no slash, not "." or "..", not empty;
// else `msgid`.
QString folderName(const char* domain, const char* msgid, const QByteArray& localeDir = {});

}  // namespace Catalogue
