// Text recognition with the real libtesseract and the system's Korean and
// English data, on pictures painted at test time.
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "core/media/decode_limit.h"
#include "core/text/text_recognizer.h"
#include "support/cpu_time.h"
#include "support/text_picture.h"

class TstTextRecognizer : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    TextRecognizer recognizer_;

    QString saved(const QImage& image, const QString& name) {
        const QString path = tmp_.filePath(name);
        return image.save(path) ? path : QString();
    }

  private Q_SLOTS:
    void initTestCase() {
        DecodeLimit::install();
        QString why;
        QVERIFY2(recognizer_.open(&why), qPrintable(why));
    }

    // High-density screenshots are read shrunk; their words must survive it.
    void readsKoreanAndEnglish_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::newRow("2880x1800 high density") << QSize(2880, 1800) << 2.0;
        QTest::newRow("1440x900") << QSize(1440, 900) << 1.0;
    }
    void readsKoreanAndEnglish() {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        const QString path = saved(TextPicture::make(size, scale), QStringLiteral("page.png"));
        const TextRecognizer::Result result = recognizer_.recognizeFile(path);
        QCOMPARE(result.outcome, TextRecognizer::Outcome::Done);
        QVERIFY2(result.text.contains(QStringLiteral("결제가")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QStringLiteral("Invoice")), qPrintable(result.text));
        // Nearly every word, and the lines run together with single spaces.
        QVERIFY2(TextPicture::wordsFound(result.text) >= TextPicture::wordCount() - 2,
                 qPrintable(result.text));
        QVERIFY(!result.text.contains(u'\n'));
        QVERIFY(!result.text.contains(QStringLiteral("  ")));
    }

    // Window shots with a see-through shadow: the clear parts are paper, not ink.
    void transparentBackground() {
        QImage image(1200, 400, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QFont font(QStringLiteral("Noto Sans CJK KR"));
        font.setPixelSize(30);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(40, 120, QStringLiteral("Receipt for the order"));
        painter.end();
        const TextRecognizer::Result result = recognizer_.recognize(image);
        QVERIFY2(result.text.contains(QStringLiteral("Receipt")), qPrintable(result.text));
    }

    // A window of scattered labels, as a settings dialog or a panel shows them, in
    // the colours of light and dark desktops: text is dark or light, on white, grey
    // or black, and the window sits on a desktop of another brightness.
    void scatteredLabels_data() {
        QTest::addColumn<QColor>("desktop");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light window on a dark desktop")
            << QColor(30, 30, 30) << QColor(236, 236, 236) << QColor(Qt::black);
        QTest::newRow("dark window on a light desktop")
            << QColor(200, 220, 240) << QColor(45, 45, 48) << QColor(225, 225, 225);
        QTest::newRow("grey panel on a lighter desktop")
            << QColor(225, 225, 225) << QColor(180, 180, 180) << QColor(20, 20, 20);
    }
    void scatteredLabels() {
        QFETCH(QColor, desktop);
        QFETCH(QColor, window);
        QFETCH(QColor, ink);
        QImage image(1280, 800, QImage::Format_RGB32);
        image.fill(desktop);
        QPainter painter(&image);
        painter.fillRect(QRect(340, 100, 600, 420), window);
        QFont font(QStringLiteral("Noto Sans CJK KR"));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(ink);
        const QStringList labels = {"스크린샷 폴더", "Downloads",      "하위 폴더 포함",
                                    "바꾸기",        "창 열기 단축키", "Network"};
        for (qsizetype i = 0; i < labels.size(); ++i)
            painter.drawText(QPoint(i % 2 ? 780 : 370, 140 + int(i) * 60), labels[i]);
        painter.end();
        const QString found = recognizer_.recognize(image).text;
        for (const QString& word : {QStringLiteral("Downloads"), QStringLiteral("바꾸기"),
                                    QStringLiteral("Network"), QStringLiteral("단축키")})
            QVERIFY2(found.contains(word), qPrintable(word + " in: " + found));
    }

    // Large type: a line of English above a line of Korean, both found.
    void headline() {
        QImage image(1440, 900, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("Noto Sans CJK KR"));
        font.setPointSize(56);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(160, 330, QStringLiteral("INVOICE 4711 paid"));
        painter.drawText(160, 480, QStringLiteral("결제 영수증 확인"));
        painter.end();
        const QString found = recognizer_.recognize(image).text;
        for (const QString& word : {QStringLiteral("INVOICE"), QStringLiteral("4711"),
                                    QStringLiteral("결제"), QStringLiteral("영수증")})
            QVERIFY2(found.contains(word), qPrintable(word + " in: " + found));
    }

    void noText() {
        QImage image(1440, 900, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 900);
        sky.setColorAt(0, QColor(40, 90, 200));
        sky.setColorAt(1, QColor(250, 250, 255));
        painter.fillRect(image.rect(), sky);
        painter.end();
        const TextRecognizer::Result result = recognizer_.recognize(image);
        QCOMPARE(result.outcome, TextRecognizer::Outcome::Done);
        QCOMPARE(result.text, QString());
    }

    void unreadable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            TextPicture::make({800, 500}, 1).save(&buffer, "PNG");
        }
        QTest::newRow("not a picture") << QByteArray("this is text, named .png");
        QTest::newRow("cut short") << png.left(png.size() / 3);
        // A header claiming 60000 x 60000: past the decode limit, refused unread.
        QByteArray huge = png;
        const char side[] = {0, 0, char(0xea), 0x60};
        huge.replace(16, 4, side, 4).replace(20, 4, side, 4);
        QTest::newRow("huge") << huge;
        QTest::newRow("empty") << QByteArray();
    }
    void unreadable() {
        QFETCH(QByteArray, bytes);
        const QString path = tmp_.filePath(QStringLiteral("bad.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const TextRecognizer::Result result = recognizer_.recognizeFile(path);
        QVERIFY(result.outcome != TextRecognizer::Outcome::Done || result.text.isEmpty());
    }

    void missingFile() {
        const TextRecognizer::Result result =
            recognizer_.recognizeFile(tmp_.filePath(QStringLiteral("gone.png")));
        QCOMPARE(result.outcome, TextRecognizer::Outcome::Unreadable);
    }

    // Giving up is asked between words and ends the picture there.
    void cancelled() {
        // A full page: preparing the picture costs the same in both runs, and under the
        // sanitizers it is a large share of a short page.
        const QImage image = TextPicture::make({2880, 1800}, 2, 5);
        // CPU time, not the clock: on a busy machine a run may wait for a CPU any time.
        const qint64 start = processCpuMs();
        QVERIFY(recognizer_.recognize(image).text.contains(QStringLiteral("Invoice")));
        const qint64 whole = processCpuMs() - start;
        int asked = 0;
        const TextRecognizer::Result result =
            recognizer_.recognize(image, [&asked] { return ++asked < 3; });
        const qint64 cut = processCpuMs() - start - whole;
        QCOMPARE(result.outcome, TextRecognizer::Outcome::Cancelled);
        QCOMPARE(asked, 3);
        QCOMPARE(result.text, QString());
        // Only the page's layout and three words were read.
        QVERIFY2(cut < whole / 2, qPrintable(QString("%1 of %2 ms").arg(cut).arg(whole)));
        // The recogniser is still good for the next picture.
        QVERIFY(recognizer_.recognize(image).text.contains(QStringLiteral("Invoice")));
    }

    void missingData_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("named");
        QTest::newRow("none") << QStringList{}
                              << QStringLiteral("tesseract-ocr-kor, tesseract-ocr-eng");
        QTest::newRow("no Korean") << QStringList{"eng"} << QStringLiteral("(tesseract-ocr-kor)");
        QTest::newRow("no English") << QStringList{"kor"} << QStringLiteral("(tesseract-ocr-eng)");
    }
    void missingData() {
        QFETCH(QStringList, present);
        QFETCH(QString, named);
        QTemporaryDir data;
        for (const QString& language : present)
            QVERIFY(QFile::copy(TextRecognizer::dataDirectory() + u'/' + language + ".traineddata",
                                data.filePath(language + ".traineddata")));
        const QString problem = TextRecognizer::problem(data.path());
        QVERIFY2(problem.contains(named), qPrintable(problem));
        TextRecognizer recognizer;
        QString why;
        QVERIFY(!recognizer.open(&why, data.path()));
        QCOMPARE(why, problem);
        QCOMPARE(recognizer.recognize(TextPicture::make({800, 500}, 1)).outcome,
                 TextRecognizer::Outcome::Unreadable);
    }

    // Data files that are there but are not trained data.
    void damagedData() {
        QTemporaryDir data;
        for (const char* language : {"kor", "eng"}) {
            QFile file(data.filePath(QString::fromLatin1(language) + ".traineddata"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("garbage");
        }
        TextRecognizer recognizer;
        QString why;
        QVERIFY(!recognizer.open(&why, data.path()));
        QVERIFY(!why.isEmpty());
    }
};

QTEST_MAIN(TstTextRecognizer)
#include "tst_text_recognizer.moc"
