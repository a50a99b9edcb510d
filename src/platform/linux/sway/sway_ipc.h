#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// sway's IPC: the magic "i3-ipc", the payload's length and the message's type (both
// 32-bit, in the machine's byte order), then the JSON payload.
namespace SwayIpc {

enum Type : quint32 { RunCommand = 0, GetWorkspaces = 1, Subscribe = 2, GetOutputs = 3 };
// Events carry their kind in the low bits and the top bit set.
constexpr quint32 kWindowEvent = 0x80000003;

struct Message {
    quint32 type = 0;
    QByteArray payload;
};

QByteArray frame(quint32 type, const QByteArray& payload);
// Takes the first whole message off the front of `buffer`; none while it is still
// incomplete. A buffer that does not start with the magic can never be read again:
// it is emptied and `broken` set.
std::optional<Message> take(QByteArray& buffer, bool* broken = nullptr);

// The socket the session names in SWAYSOCK, if it is there.
QString socketPath();
// One request and its reply over a connection of its own; none on any failure.
std::optional<QByteArray> request(const QString& socket, quint32 type, const QByteArray& payload,
                                  int timeoutMs = 1000);

}  // namespace SwayIpc
