// Broken files of every supported format through Thumbs and Durations: nothing
// crashes, nothing hangs, every load is answered. Under the asan preset this
// also catches reads out of bounds. bench_fuzz runs the same maker longer.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/previews/durations.h"
#include "core/previews/thumbs.h"
#include "support/fuzz_corpus.h"

namespace {

constexpr quint32 kSeed = 20261216;
constexpr int kCount = 300;
// For all of them together: generous for a loaded machine under the sanitizers
// (a few seconds there), while a file that hangs is never answered at all.
constexpr int kDeadlineMs = 90000;

}  // namespace

class TstFuzz : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList seeds_;

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QString error;
        seeds_ = FuzzCorpus::makeSeeds(dir_.path(), &error);
        QVERIFY2(!seeds_.isEmpty(), qPrintable(error));
    }

    // The same seed gives the same files.
    void corpusIsReproducible() {
        QTemporaryDir a, b;
        const QList<FuzzCorpus::Case> first = FuzzCorpus::make(seeds_, kSeed, 40, a.path());
        const QList<FuzzCorpus::Case> second = FuzzCorpus::make(seeds_, kSeed, 40, b.path());
        QCOMPARE(first.size(), 40);
        QCOMPARE(second.size(), 40);
        QSet<QString> mutations;
        for (int i = 0; i < first.size(); ++i) {
            QFile x(first[i].path), y(second[i].path);
            QVERIFY(x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly));
            QCOMPARE(x.readAll(), y.readAll());
            mutations.insert(first[i].mutation);
        }
        QCOMPARE(mutations.size(), 4);
    }

    void brokenFilesAreAnswered() {
        QTemporaryDir corpus;
        const QList<FuzzCorpus::Case> cases =
            FuzzCorpus::make(seeds_, kSeed, kCount, corpus.path());
        QCOMPARE(cases.size(), kCount);
        QSet<QString> formats;
        for (const FuzzCorpus::Case& c : cases) formats.insert(c.format);
        QCOMPARE(formats.size(), seeds_.size());

        QHash<QString, QImage> previews;
        QHash<QString, QString> durations;
        QObject context;
        QElapsedTimer clock;
        clock.start();
        for (const FuzzCorpus::Case& c : cases) {
            const QUrl url = QUrl::fromLocalFile(c.path);
            Thumbs::load(url, &context,
                         [&previews, c](const QImage& image) { previews.insert(c.path, image); });
            Durations::load(url, &context, [&durations, c](const QString& text) {
                durations.insert(c.path, text);
            });
        }
        const bool answered = QTest::qWaitFor(
            [&] { return previews.size() == kCount && durations.size() == kCount; }, kDeadlineMs);
        if (!answered) {
            QStringList hung;
            for (const FuzzCorpus::Case& c : cases)
                if (!previews.contains(c.path) || !durations.contains(c.path)) hung << c.path;
            QFAIL(qPrintable("no answer within the deadline: " + hung.join(", ")));
        }
        qInfo("%d broken files answered in %lld ms", kCount, clock.elapsed());

        const QRegularExpression time("^\\d+:\\d\\d$");
        for (const FuzzCorpus::Case& c : cases) {
            const QImage image = previews.value(c.path);
            QVERIFY2(image.isNull() || (image.width() <= Thumbs::kDefaultSize &&
                                        image.height() <= Thumbs::kDefaultSize),
                     qPrintable(c.path));
            QVERIFY2(time.match(durations.value(c.path)).hasMatch(), qPrintable(c.path));
        }
    }
};

QTEST_MAIN(TstFuzz)
#include "tst_fuzz.moc"
