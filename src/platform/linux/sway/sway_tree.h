#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>

// Reading sway's answers and writing its commands, without a connection.
namespace SwayTree {

// Where swaybar's tray is, as a rectangle one point high on the bar's inner edge at
// its right end (the tray's side), on the output of the focused workspace; the top
// edge of that output where it shows no bar. Empty when the answers name none.
// `workspaces` and `outputs` are the replies to GET_WORKSPACES and GET_OUTPUTS.
QRect trayArea(const QByteArray& workspaces, const QByteArray& outputs);

struct WindowChange {
    QString change;  // "new", "close", "title", ...
    qint64 id = -1;
    QString title;
};
// A window event about a window of process `pid` whose app_id is `appId`; none for
// anyone else's.
std::optional<WindowChange> ownWindow(const QByteArray& event, qint64 pid, const QString& appId);

// Floats container `id` without borders at `frame`: sway may have tiled it already,
// at another size.
QByteArray placeCommand(qint64 id, const QRect& frame);

// A rule that floats, without borders, every window of process `pid` with `appId` and
// `title` from the moment it maps, so that it is never tiled first. None where a value
// cannot be written in sway's criteria (a quote or a backslash in it).
std::optional<QByteArray> floatRule(qint64 pid, const QString& appId, const QString& title);

// Whether every command of a RUN_COMMAND reply succeeded.
bool succeeded(const QByteArray& reply);

}  // namespace SwayTree
