#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user: a second launch hands over to the first and exits.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` is the socket's path; by default one in the user's runtime folder.
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    static QString defaultName();

    // Asks a running instance to show itself. True when one answered.
    bool notifyRunning();
    // Becomes the running instance. False when the socket cannot be made.
    bool listen();

  Q_SIGNALS:
    void reopened();

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};
