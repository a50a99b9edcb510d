#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running program per user: a second launch hands over to the first and exits.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` is the socket's path; by default one in the user's runtime folder.
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // What a later launch asks of the running program.
    enum class Request { Reopen, Toggle, Settings };

    static QString defaultName();

    // The whole start-up decision, made under a lock file so that launches started
    // at the same moment cannot all find nobody and all listen: true when a running
    // instance took `request` (this launch should exit), false when this one now
    // listens (or cannot, and runs alone).
    bool handOverOrListen(Request request = Request::Reopen);

    // Hands `request` to a running instance. True when one answered.
    bool notifyRunning(Request request = Request::Reopen);
    // Becomes the running instance. False when the socket cannot be made.
    bool listen();

  Q_SIGNALS:
    void reopened();
    void toggleRequested();
    void settingsRequested();

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};
