#pragma once

#include <QHash>
#include <QLocalSocket>
#include <QPointer>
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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void read();
    void send(const QByteArray& command);

    QString socket_;
    QLocalSocket events_;
    QByteArray buffer_;
    // Our mapped windows' containers, by title. Every showing maps the window again,
    // as a new container: a hidden window's entry goes at once, before sway says so.
    QHash<QString, qint64> mapped_;
    // A window to place once it maps, and where.
    QPointer<QWindow> waiting_;
    QRect frame_;
};
