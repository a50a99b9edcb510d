// What the search text picks: the name, or the words found in the picture, with
// one trimming, case folding and canonical composition for both.
#include <QTest>

#include "core/library/shot_filter.h"

class TstShotFilter : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void matches_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("match");
        const QString composed = QStringLiteral("결제");
        // The same Korean word in decomposed form (NFD): different code units that must still
        // match once both sides are composed.
        const QString decomposed = composed.normalized(QString::NormalizationForm_D);
        QTest::newRow("name, other case") << "abc"
                                          << "ABC 2024"
                                          << "" << true;
        // A tab and an ideographic space (U+3000) at the ends are trimmed away.
        QTest::newRow("blanks at the ends") << "\t shot \u3000"
                                            << "Shot 1"
                                            << "" << true;
        // The newline is not trimmed, so "shot\n" matches nothing.
        QTest::newRow("a line break is kept") << "shot\n"
                                              << "Shot 1"
                                              << "" << false;
        // A query of only blanks trims to empty and matches every shot.
        QTest::newRow("only blanks: all") << "   "
                                          << "x"
                                          << "" << true;
        QTest::newRow("words, other case") << "INVOICE"
                                           << "스크린샷 1"
                                           << "Invoice paid" << true;
        // The words are searched as one text, so a phrase with its space matches.
        QTest::newRow("a phrase of the words") << "number 20431"
                                               << "a"
                                               << "Invoice number 20431 paid" << true;
        QTest::newRow("neither") << "receipt"
                                 << "스크린샷 1"
                                 << "Invoice paid" << false;
        QTest::newRow("decomposed name, composed query") << composed << decomposed + " 화면"
                                                         << "" << true;
        QTest::newRow("composed words, decomposed query")
            << decomposed << "a" << composed + "가" << true;
        // Empty words, and a name without the term: no match.
        QTest::newRow("words without a query word") << "완료"
                                                    << "a"
                                                    << "" << false;
    }
    void matches() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, words);
        QFETCH(bool, match);
        // query() prepares the typed text once, and matches() tests it against the name and the
        // words.
        QCOMPARE(ShotFilter::matches(ShotFilter::query(typed), name, words), match);
    }
};

QTEST_GUILESS_MAIN(TstShotFilter)
#include "tst_shot_filter.moc"
