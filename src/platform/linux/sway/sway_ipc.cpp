/*
 * Packs and unpacks sway IPC messages and runs one blocking request-and-reply exchange. frame
 * builds the header from the magic and two native-order 32-bit words. take peels whole messages
 * off the front of a receive buffer that callers keep appending to. request keeps one deadline
 * across connecting, writing and reading, so timeoutMs bounds the whole exchange.
 */
#include "platform/linux/sway/sway_ipc.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <cstring>

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr int kMagicSize = 6;
// Six magic bytes plus two 32-bit words make a 14-byte header.
constexpr int kHeaderSize = kMagicSize + 8;
// Far above any tree sway sends; a length beyond it means the stream is garbage.
constexpr quint32 kMaxPayload = 64 * 1024 * 1024;

}  // namespace

QByteArray SwayIpc::frame(quint32 type, const QByteArray& payload) {
    QByteArray out(kMagic, kMagicSize);
    // Length first, then type; e.g. a Subscribe with an 11-byte payload gives head {11, 2}.
    const quint32 head[2] = {quint32(payload.size()), type};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    return out + payload;
}

std::optional<SwayIpc::Message> SwayIpc::take(QByteArray& buffer, bool* broken) {
    if (broken) *broken = false;
    // Only the bytes already received are compared, so a buffer holding just "i3" counts as
    // incomplete rather than broken, and an empty buffer passes.
    const int known = std::min<int>(buffer.size(), kMagicSize);
    if (std::memcmp(buffer.constData(), kMagic, size_t(known)) != 0) {
        buffer.clear();
        if (broken) *broken = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeaderSize) return std::nullopt;
    quint32 head[2];
    std::memcpy(head, buffer.constData() + kMagicSize, sizeof head);
    // A length over kMaxPayload is treated like a bad magic, so a corrupt header cannot leave the
    // reader waiting for a huge payload.
    if (head[0] > kMaxPayload) {
        buffer.clear();
        if (broken) *broken = true;
        return std::nullopt;
    }
    // Waits for the whole payload; e.g. a length of 100 needs at least 114 bytes in the buffer.
    if (buffer.size() - kHeaderSize < qsizetype(head[0])) return std::nullopt;
    Message m{head[1], buffer.mid(kHeaderSize, qsizetype(head[0]))};
    buffer.remove(0, kHeaderSize + qsizetype(head[0]));
    return m;
}

QString SwayIpc::socketPath() {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    return !path.isEmpty() && QFileInfo(path).exists() ? path : QString();
}

std::optional<QByteArray> SwayIpc::request(const QString& socket, quint32 type,
                                           const QByteArray& payload, int timeoutMs) {
    QLocalSocket s;
    const QDeadlineTimer deadline(timeoutMs);
    s.connectToServer(socket);
    if (!s.waitForConnected(int(deadline.remainingTime()))) return std::nullopt;
    s.write(frame(type, payload));
    if (!s.waitForBytesWritten(int(deadline.remainingTime()))) return std::nullopt;
    QByteArray buffer;
    // A message of another type is dropped, and reading goes on until the matching type arrives,
    // the stream breaks or the deadline passes.
    while (!deadline.hasExpired()) {
        if (!s.bytesAvailable() && !s.waitForReadyRead(int(deadline.remainingTime()))) break;
        buffer += s.readAll();
        bool broken = false;
        if (std::optional<Message> m = take(buffer, &broken)) {
            if (m->type == type) return m->payload;
        }
        if (broken) break;
    }
    return std::nullopt;
}
