#include <QGuiApplication>
#include <QWindow>

#include "platform/linux/sway/sway_ipc.h"
#include "platform/linux/sway/sway_placer.h"
#include "platform/platform.h"

namespace {

// Where the program's own geometry is what the window system does (X11, and
// XWayland under KWin and mutter), and where no one can be asked (other Wayland
// compositors): nothing to add.
class OwnGeometry : public WindowPlacer {
  public:
    void place(QWindow*, const QRect&) override {}
    QRect trayArea() override { return {}; }
};

}  // namespace

std::unique_ptr<WindowPlacer> Platform::makeWindowPlacer() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (const QString socket = SwayIpc::socketPath(); !socket.isEmpty())
            return std::make_unique<SwayPlacer>(socket);
    }
    return std::make_unique<OwnGeometry>();
}
