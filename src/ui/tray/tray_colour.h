#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>
#include <optional>

// Which colour the tray ring is drawn in so that it stands out on the tray it sits
// in, whatever the application's own palette says (GNOME's top bar is dark under
// a light theme, and light panels exist too).
namespace TrayColour {

// Black or white, whichever contrasts more with `background`.
QColor against(const QColor& background);

// The tray's background as seen around the icon: the average of the corners of
// `icon`, an image of the icon's square on screen, where the ring never draws.
std::optional<QColor> backgroundOf(const QImage& icon);

struct Clues {
    // The colour the tray asks symbolic icons to be drawn in, where it says.
    std::optional<QColor> trayForeground;
    // The tray's background, where it could be seen.
    std::optional<QColor> trayBackground;
    // $XDG_CURRENT_DESKTOP.
    QString desktop;
    // The desktop's light or dark preference, where it has one.
    std::optional<bool> prefersDark;
    // A Wayland session: no program sees the tray's pixels there.
    bool wayland = false;
};

// The best of the clues, in that order; GNOME's bar, which tells neither, is dark;
// then the desktop's preference; Wayland bars that follow none (swaybar, waybar)
// are dark by default; otherwise the palette's text colour.
QColor choose(const Clues& clues, const QPalette& palette);

// Where the tray told nothing of its colours, the ring and the dot get an outline
// of the contrasting colour, so that they show on a bar of either kind; otherwise
// none (an invalid colour).
QColor outline(const Clues& clues, const QColor& ring);

}  // namespace TrayColour
