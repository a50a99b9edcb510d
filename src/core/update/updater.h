#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/update/bundle_info.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class UpdateInstaller;
class UserDefaults;

// Keeps the program current: asks the update server for a newer build a minute after
// start, every six hours and on request, then downloads, verifies and installs it.
class Updater : public QObject {
    Q_OBJECT
  public:
    struct Timing {
        int firstCheckMs = 60'000;
        int intervalMs = 21'600'000;
        int retryMs = 30'000;
        int timeoutMs = 60'000;
    };

    static inline const QString kUpToDate = QStringLiteral("최신 버전이에요 (");
    static inline const QString kNoInfo = QStringLiteral("업데이트 정보를 못 받았어요");
    static inline const QString kPackaged =
        QStringLiteral("시스템 패키지 관리자가 업데이트를 맡고 있어요 (");

    Updater(BundleInfo bundle, UserDefaults& d, std::shared_ptr<UpdateInstaller> installer,
            QObject* parent = nullptr);
    ~Updater() override;

    static Updater& shared();
    static void setShared(Updater* updater);

    void start();
    void check(bool manual = false);

    QString version() const { return bundle_.version(); }
    qint64 build() const { return bundle_.build(); }
    QString slug() const { return bundle_.slug(); }
    // The feed's address; none when the update server's address is not usable.
    std::optional<QUrl> feed() const;
    bool busy() const { return busy_; }

    // Asked before the program is replaced; while it says no, asked again later.
    std::function<bool()> canInstall = [] { return true; };
    // Shows a message and returns when the user has dismissed it.
    std::function<void(const QString&)> alert;
    // Ends the program once the replacement is under way.
    std::function<void()> quit;
    Timing timing;

    // Starts the replacement script detached, so that it outlives the program.
    static bool launchReplacement(const QString& script, qint64 pid, const QString& installed,
                                  const QString& app);
    std::function<bool(const QString& script, qint64 pid, const QString& installed,
                       const QString& app)>
        launch = launchReplacement;

  Q_SIGNALS:
    // A verified bundle has been handed to the replacement script.
    void installing(const QString& app);

  private:
    QNetworkAccessManager& network();
    void finish(const std::optional<QString>& message = std::nullopt);
    void feedArrived(QNetworkReply* reply, bool manual);
    void download(const QUrl& url);
    void install(const QString& app);

    BundleInfo bundle_;
    UserDefaults& d_;
    std::shared_ptr<UpdateInstaller> installer_;
    QNetworkAccessManager* net_ = nullptr;
    QTimer* timer_ = nullptr;
    bool busy_ = false;
};
