#include "core/text/text_indexer.h"

#include "core/library/shot_library.h"
#include "core/settings/settings_store.h"
#include "core/text/text_recognizer.h"

TextIndexer::TextIndexer(Library& lib, Settings& settings, TextWorker::Setup setup, QObject* parent)
    : QObject(parent), lib_(lib), settings_(settings), setup_(std::move(setup)) {
    scrollRest_.setSingleShot(true);
    scrollRest_.setInterval(kScrollRestMs);
    connect(&scrollRest_, &QTimer::timeout, this, &TextIndexer::updatePause);
    connect(&settings_, &Settings::searchTextChanged, this, &TextIndexer::apply);
    connect(&lib_, &Library::shotsChanged, this, &TextIndexer::plan);
    apply();
}

TextIndexer::~TextIndexer() = default;

bool TextIndexer::enabled() const {
    return settings_.searchText();
}

QString TextIndexer::textOf(const QUrl& url) const {
    if (!enabled()) return {};
    const auto it = entries_.constFind(url.toLocalFile());
    return it == entries_.cend() ? QString() : it->text;
}

void TextIndexer::setRecording(bool on) {
    recording_ = on;
    updatePause();
}

void TextIndexer::noteScrolling() {
    const bool resting = !scrollRest_.isActive();
    scrollRest_.start();
    if (resting) updatePause();
}

void TextIndexer::updatePause() {
    if (worker_) worker_->setPaused(recording_ || scrollRest_.isActive());
}

void TextIndexer::apply() {
    if (!enabled()) {
        // What was found so far stays, in memory and on disk, for the next time.
        if (worker_) {
            worker_->setRunning(false);
            worker_->setJobs({});
        }
        Q_EMIT textsChanged();
        Q_EMIT progressChanged();
        return;
    }
    const QString problem = TextRecognizer::problem(setup_.dataDir);
    if (problem != problem_) {
        problem_ = problem;
        Q_EMIT problemChanged();
    }
    if (!problem_.isEmpty()) return;
    if (!worker_) {
        worker_ = std::make_unique<TextWorker>(setup_);
        worker_->setObjectName(QStringLiteral("zivozorid.text"));
        // Emitted on the worker's thread; handled here on the main thread, in order.
        const auto queued = Qt::QueuedConnection;
        connect(worker_.get(), &TextWorker::loaded, this, &TextIndexer::loaded, queued);
        connect(worker_.get(), &TextWorker::recognized, this, &TextIndexer::recognized, queued);
        connect(worker_.get(), &TextWorker::skipped, this, &TextIndexer::skipped, queued);
        connect(worker_.get(), &TextWorker::dropped, this, &TextIndexer::dropped, queued);
        connect(worker_.get(), &TextWorker::failed, this, &TextIndexer::failed, queued);
        updatePause();
        // The worker lowers itself as it starts (Setup::lowerPriority), CPU and disk both.
        worker_->start();
    }
    worker_->setRunning(true);
    plan();
    Q_EMIT textsChanged();
}

void TextIndexer::plan() {
    QList<TextWorker::Job> jobs, outdated;
    QSet<QString> listed;
    int done = 0, total = 0;
    for (const Shot& shot : lib_.shots()) {
        if (shot.isVideo()) continue;
        const QString path = shot.url.toLocalFile();
        listed.insert(path);
        ++total;
        const auto it = entries_.constFind(path);
        if (it == entries_.cend() || it->stamp != shot.stamp) {
            jobs.push_back({path, shot.stamp});
            continue;
        }
        // Words found by an older recogniser are searched until the picture is read
        // again, after every picture that has none.
        ++done;
        if (it->version != TextRecognizer::kVersion) outdated.push_back({path, shot.stamp});
    }
    jobs += outdated;
    if (done != done_ || total != total_) {
        done_ = done;
        total_ = total;
        Q_EMIT progressChanged();
    }
    if (!worker_ || !loaded_ || !enabled() || !problem_.isEmpty()) return;
    worker_->setJobs(std::move(jobs));
    // Entries of files that left the list are dropped once their file is gone.
    QStringList recheck;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        if (!listed.contains(it.key()) && !rechecked_.contains(it.key()))
            recheck.push_back(it.key());
    if (recheck.isEmpty()) return;
    for (const QString& path : recheck) rechecked_.insert(path);
    worker_->recheck(recheck);
}

void TextIndexer::store(const TextIndex::Entry& entry) {
    TextIndex::Entry kept = entry;
    // Matched as names are: precomposed, so a decomposed query matches too.
    kept.text = entry.text.normalized(QString::NormalizationForm_C);
    rechecked_.remove(kept.path);
    entries_.insert(kept.path, kept);
}

void TextIndexer::loaded(const QList<TextIndex::Entry>& entries) {
    for (const TextIndex::Entry& entry : entries) store(entry);
    loaded_ = true;
    plan();
    if (enabled()) Q_EMIT textsChanged();
}

void TextIndexer::recognized(const TextIndex::Entry& entry) {
    store(entry);
    plan();
    if (enabled() && !entry.text.isEmpty()) Q_EMIT textsChanged();
}

void TextIndexer::skipped(const QString& /*path*/) {
    // The library's next scan brings the file as it is now, and with it a new job.
}

void TextIndexer::dropped(const QStringList& paths) {
    for (const QString& path : paths) {
        entries_.remove(path);
        rechecked_.remove(path);
    }
}

void TextIndexer::failed(const QString& why) {
    problem_ = why;
    Q_EMIT problemChanged();
    Q_EMIT progressChanged();
}
