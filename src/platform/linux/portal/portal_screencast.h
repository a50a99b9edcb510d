#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

class QDBusMessage;

// The desktop portal's ScreenCast interface: one monitor, the pointer drawn in,
// the permission kept where the desktop grants that. Asks asynchronously; the
// desktop may show the user a dialog first.
class PortalScreenCast : public QObject {
    Q_OBJECT
  public:
    // What the portal hands out: a PipeWire connection that may see only the
    // granted node, and that node's place in the desktop's layout.
    struct Stream {
        QDBusUnixFileDescriptor remote;
        quint32 node = 0;
        // In the desktop's logical coordinates; unset where the portal does not say.
        std::optional<QPoint> position;
        QSize size;
    };
    enum class Outcome { Granted, Cancelled, Refused };
    struct Result {
        Outcome outcome = Outcome::Refused;
        QString reason;
        QString restoreToken;
        Stream stream;
    };

    static inline const QString kNoPortal =
        QStringLiteral("이 데스크톱에는 화면 기록 포털(ScreenCast)이 없어 기록할 수 없습니다");
    static inline const QString kRefused =
        QStringLiteral("데스크톱이 화면 기록을 허락하지 않았습니다");

    explicit PortalScreenCast(QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~PortalScreenCast() override;

    // Calls `done` with why the portal cannot record monitors, or empty when it can.
    void checkOffered(std::function<void(const QString& reason)> done);
    // Opens a session, asks for a monitor and starts it; `done` runs once. Whatever
    // an earlier start held is closed first.
    void start(const QString& restoreToken, std::function<void(Result)> done);
    // Ends the session, and with it the stream.
    void close();

  Q_SIGNALS:
    // The desktop ended the session of a granted stream on its own.
    void ended();

  private Q_SLOTS:
    void sessionClosed();

  private:
    using Done = std::function<void(uint response, const QVariantMap& results)>;
    void request(const QString& method, QList<QVariant> args, QVariantMap options, Done done);
    void finish(Result result);
    void selectSources(const QString& restoreToken);
    void startSession();
    void openRemote(const QVariantMap& started);

    QDBusConnection bus_;
    std::function<void(Result)> done_;
    QString session_;
    // Answers to an earlier start arrive late; only the latest start's count.
    quint64 generation_ = 0;
    uint version_ = 0;
    uint cursorModes_ = 0;
};
