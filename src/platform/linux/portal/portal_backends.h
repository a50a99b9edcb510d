#pragma once

#include <QString>
#include <QStringList>

// Which desktop's backend would answer a portal interface. xdg-desktop-portal 1.16
// hands an interface that the session's own backend lacks to any installed backend
// that has it: on GNOME or sway with KDE's backend installed, GlobalShortcuts then
// binds keys in a KDE service that no key press of that session ever reaches.
namespace PortalBackends {

// Whether a backend meant for one of `desktops` (XDG_CURRENT_DESKTOP's names) offers
// `implInterface`, going by the *.portal files in `portalDirs`. A portals.conf in
// `configDirs` means the frontend picks backends by configuration, not by falling
// back to any: then its answer is taken as it is.
bool desktopOwnOffers(const QString& implInterface, const QStringList& desktops,
                      const QStringList& portalDirs, const QStringList& configDirs);

// The same for this session: its desktop names and the places the frontend reads.
bool desktopOwnOffers(const QString& implInterface);

}  // namespace PortalBackends
