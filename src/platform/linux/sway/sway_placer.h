#pragma once

#include <QHash>
#include <QLocalSocket>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWindow>

#include "platform/platform.h"

// Native Wayland windows cannot place themselves; sway places them for us when
// asked over its IPC socket. The placer listens to sway's window events to learn
// the container of each of our windows as it maps, and floats it where asked.
class SwayPlacer : public QObject, public WindowPlacer {
  public:
    explicit SwayPlacer(QString socket);

    void place(QWindow* window, const QRect& frame) override;
    QRect trayArea() override;
    bool windowsKnowTheirFrame() const override { return false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void read();
    void send(const QByteArray& command);

    QString socket_;
    QLocalSocket events_;
    QByteArray buffer_;
    // The containers of the windows placed so far, while they are shown. Every showing
    // maps a window anew, as a new container: a hidden window's entry goes at once,
    // before sway says so.
    QHash<const QWindow*, qint64> containers_;
    // A window to place once it maps, and where: the next window of ours that sway
    // announces with its title.
    QPointer<QWindow> waiting_;
    QRect frame_;
    // The titles that sway floats from the start.
    QSet<QString> ruled_;
};
