#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "core/text/text_index.h"
#include "core/text/text_worker.h"

class Library;
class Settings;

// Keeps the words found in the library's pictures while "searchText" is on:
// newest first, one picture at a time on one background thread, paused while a
// recording runs or the grid scrolls. Main thread; nothing starts until the
// setting is first on.
class TextIndexer : public QObject {
    Q_OBJECT
  public:
    // How long after the last scroll step recognition waits before going on.
    static constexpr int kScrollRestMs = 800;

    TextIndexer(Library& lib, Settings& settings, TextWorker::Setup setup,
                QObject* parent = nullptr);
    ~TextIndexer() override;

    bool enabled() const;
    // The words found in the picture, canonically composed, or empty (unknown, or
    // the setting is off).
    QString textOf(const QUrl& url) const;
    // Pictures of the list whose words are known, out of all its pictures.
    int done() const { return done_; }
    int total() const { return total_; }
    // Why recognition cannot work here; empty while it can.
    const QString& problem() const { return problem_; }
    // Whether pictures are waiting to be read (and reading is not impossible).
    bool busy() const { return enabled() && problem_.isEmpty() && done_ < total_; }

    // Whether a picture is being read at this moment.
    bool reading() const { return worker_ && worker_->isReading(); }

    void setRecording(bool on);
    // Called for every scroll step of the grid.
    void noteScrolling();

  Q_SIGNALS:
    void textsChanged();
    void progressChanged();
    void problemChanged();

  private:
    // Reports of the worker, queued from its thread.
    void loaded(const QList<TextIndex::Entry>& entries);
    void recognized(const TextIndex::Entry& entry);
    void skipped(const QString& path);
    void dropped(const QStringList& paths);
    void failed(const QString& why);

    void apply();
    void plan();
    void updatePause();
    void store(const TextIndex::Entry& entry);

    Library& lib_;
    Settings& settings_;
    TextWorker::Setup setup_;
    std::unique_ptr<TextWorker> worker_;
    bool loaded_ = false;
    QHash<QString, TextIndex::Entry> entries_;
    QSet<QString> rechecked_;
    int done_ = 0;
    int total_ = 0;
    QString problem_;
    bool recording_ = false;
    QTimer scrollRest_;
};
