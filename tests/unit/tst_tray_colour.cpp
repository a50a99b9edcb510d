// The ring's colour against the tray it sits in, and the status item following a
// new palette.
#include <QGuiApplication>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>

#include "ui/tray/status_item.h"
#include "ui/tray/tray_colour.h"

// Registering these types lets std::optional values serve as QTest data columns in clues_data.
Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// A tray's square around an icon: background everywhere, the ring in the middle.
QImage iconOn(const QColor& background, const QColor& ring) {
    // RGB32 has no alpha, so every pixel is a solid colour; the corners stay clear of the ring and
    // show only the background.
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setPen(QPen(ring, 2));
    p.drawEllipse(QRectF(4, 4, 16, 16));
    return image;
}

}  // namespace

class TstTrayColour : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Every expected colour is pure white or pure black: dark backgrounds get white, light ones
    // get black.
    void against_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("GNOME's top bar") << QColor("#1d1d1d") << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light grey panel") << QColor("#d6d6d6") << QColor(Qt::black);
        QTest::newRow("saturated blue bar") << QColor("#2050c0") << QColor(Qt::white);
        QTest::newRow("yellow") << QColor("#ffd000") << QColor(Qt::black);
        // Mid grey is lighter than it looks once linearised: black stands out more.
        QTest::newRow("mid grey") << QColor("#808080") << QColor(Qt::black);
    }
    void against() {
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QCOMPARE(TrayColour::against(background), expected);
    }

    // With the ring drawn in the contrasting colour, backgroundOf must still report the exact
    // background for both a dark and a light tray.
    void backgroundIsSeenAroundTheRing() {
        for (const QColor& bg : {QColor("#202020"), QColor("#f0f0f0")}) {
            const QColor ring = TrayColour::against(bg);
            const std::optional<QColor> seen = TrayColour::backgroundOf(iconOn(bg, ring));
            QVERIFY(seen);
            QCOMPARE(seen->rgb(), bg.rgb());
        }
        // A null image yields no colour.
        QVERIFY(!TrayColour::backgroundOf(QImage()));
    }

    // The ring's colour from the clues, and its outline: none where the tray told
    // its colours, the contrasting colour where it did not.
    void clues_data() {
        QTest::addColumn<std::optional<QColor>>("foreground");
        QTest::addColumn<std::optional<QColor>>("background");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<std::optional<bool>>("prefersDark");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<QColor>("outline");
        const std::optional<QColor> none;
        const std::optional<bool> noPreference;
        const std::optional<bool> dark(true);
        const std::optional<bool> light(false);
        // Taken from the running application's palette, so the last row's expectation depends on
        // the platform theme.
        const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
        const QColor white(Qt::white);
        const QColor black(Qt::black);
        // A foreground the tray reports wins over everything else, and no outline is drawn.
        QTest::newRow("the tray's own colour first")
            << std::optional<QColor>(QColor("#eeeeec")) << std::optional<QColor>(white) << "GNOME"
            << light << false << QColor("#eeeeec") << QColor();
        // With only a background known, the ring is the contrast to black, which is white, and
        // there is again no outline.
        QTest::newRow("then its background")
            << none << std::optional<QColor>(black) << "KDE" << light << false << white << QColor();
        // A seen white background outweighs the dark preference, so the ring is black.
        QTest::newRow("light background on GNOME") << none << std::optional<QColor>(white)
                                                   << "GNOME" << dark << false << black << QColor();
        // On GNOME with nothing seen, the ring is white with a black outline whatever the
        // preference.
        QTest::newRow("GNOME, nothing seen")
            << none << none << "GNOME" << noPreference << false << white << black;
        // GNOME's top bar stays dark under a light theme.
        QTest::newRow("GNOME, light theme")
            << none << none << "GNOME" << light << true << white << black;
        // "ubuntu:GNOME" is still treated as GNOME, so the desktop value is read as a
        // colon-separated list.
        QTest::newRow("Ubuntu's GNOME")
            << none << none << "ubuntu:GNOME" << noPreference << false << white << black;
        // On KDE the preference decides: dark gives white with a black outline, and light gives
        // the reverse.
        QTest::newRow("KDE, dark preference")
            << none << none << "KDE" << dark << true << white << black;
        QTest::newRow("KDE, light preference")
            << none << none << "KDE" << light << true << black << white;
        QTest::newRow("sway, no preference")
            << none << none << "sway" << noPreference << true << white << black;
        // With nothing known on X11, the ring takes the palette's text colour and the outline is
        // its contrast.
        QTest::newRow("X11 elsewhere, nothing seen")
            << none << none << "KDE" << noPreference << false << text << TrayColour::against(text);
    }
    void clues() {
        QFETCH(std::optional<QColor>, foreground);
        QFETCH(std::optional<QColor>, background);
        QFETCH(QString, desktop);
        QFETCH(std::optional<bool>, prefersDark);
        QFETCH(bool, wayland);
        QFETCH(QColor, expected);
        QFETCH(QColor, outline);
        // The initialiser follows the field order: foreground, background, desktop, prefersDark,
        // wayland.
        const TrayColour::Clues c{foreground, background, desktop, prefersDark, wayland};
        const QColor ring = TrayColour::choose(c, QGuiApplication::palette());
        QCOMPARE(ring, expected);
        QCOMPARE(TrayColour::outline(c, ring), outline);
    }

    // Where nothing is known of the tray, a new palette (a theme switch) redraws
    // the icon in the new text colour.
    void newPaletteRedraws() {
        // With no desktop clue left, the item falls back to the palette's text colour.
        qunsetenv("XDG_CURRENT_DESKTOP");
        const QPalette saved = QGuiApplication::palette();
        StatusItem item;
        QCOMPARE(item.colour(), saved.color(QPalette::WindowText));
        QPalette red = saved;
        red.setColor(QPalette::WindowText, QColor(200, 0, 0));
        QGuiApplication::setPalette(red);
        // QTRY_COMPARE keeps processing events until the item has taken in the new palette.
        QTRY_COMPARE(item.colour(), QColor(200, 0, 0));
        // At 36 px, (18, 5) lies on the ring's top; the loose bounds on alpha and red allow for
        // antialiasing.
        const QImage drawn = item.icon().pixmap(36, 36).toImage();
        const QColor top = drawn.pixelColor(18, 5);  // on the ring
        QVERIFY2(top.alpha() > 128 && qAbs(top.red() - 200) <= 3 && top.green() < 10,
                 qPrintable(top.name(QColor::HexArgb)));
        // Restoring the palette keeps later tests unaffected and checks that the item follows the
        // change back.
        QGuiApplication::setPalette(saved);
        QTRY_COMPARE(item.colour(), saved.color(QPalette::WindowText));
    }
};

// Needs a GUI application for the palette and the pixmaps.
QTEST_MAIN(TstTrayColour)
#include "tst_tray_colour.moc"
