/*
 * Reads the text in a picture with Tesseract. problem() checks that the library and each
 * language's traineddata file are present, and open() creates one API handle that recognize()
 * reuses until the object is destroyed. recognize() turns the picture into 8-bit grey on white and
 * runs pass() with automatic page layout, then a sparse-text pass when little was found. Each pass
 * installs a monitor whose cancel callback polls the caller's KeepGoing, and clears the handle
 * afterwards.
 */
#include "core/text_recognizer.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include "core/media/image_preview.h"
#include "core/tesseract_library.h"
#include "core/text_log.h"

namespace {

const QString kSystemData = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");

// Tesseract's C callback receives only a void pointer, so this carries KeepGoing to it; the flag
// latches so KeepGoing is not asked again once it has said no.
struct Cancel {
    const TextRecognizer::KeepGoing* keepGoing = nullptr;
    bool cancelled = false;
};

// Returning true stops recognition. A null or empty KeepGoing never cancels, and once cancelled
// the answer stays true.
bool cancelled(void* data, int /*words*/) {
    auto* cancel = static_cast<Cancel*>(data);
    if (!cancel->cancelled && *cancel->keepGoing && !(*cancel->keepGoing)())
        cancel->cancelled = true;
    return cancel->cancelled;
}

// Tesseract reads 8-bit grey fastest; transparent parts become white paper.
QImage greyOnWhite(const QImage& image) {
    // Painting over an opaque white RGB32 canvas composites the alpha away before the grey
    // conversion.
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_Grayscale8);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper.convertToFormat(QImage::Format_Grayscale8);
}

// Every run of whitespace, newlines included, becomes one space and the ends are trimmed, so
// "a\n\n b " gives "a b".
QString collapsed(const char* utf8) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString::fromUtf8(utf8).replace(blanks, QStringLiteral(" ")).trimmed();
}

}  // namespace

QString TextRecognizer::dataDirectory() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    return prefix.isEmpty() ? kSystemData : prefix;
}

// Empty when recognition can run, else a message for the user. kLanguages is '+'-joined, and every
// language without a readable <dataDir>/<lang>.traineddata is named as its tesseract-ocr-<lang>
// package; for "a+b" with only b present, tesseract-ocr-a is named.
QString TextRecognizer::problem(const QString& dataDir) {
    if (!Tesseract::get())
        return QStringLiteral("글자 인식 라이브러리(libtesseract5)가 없어 쓸 수 없어요");
    QStringList missing;
    for (const QString& language : kLanguages.split(u'+'))
        if (!QFileInfo(dataDir + u'/' + language + QStringLiteral(".traineddata")).isReadable())
            missing.push_back(QStringLiteral("tesseract-ocr-") + language);
    if (!missing.isEmpty())
        return QStringLiteral("글자 인식 데이터(%1)가 없어 쓸 수 없어요").arg(missing.join(u", "));
    return {};
}

TextRecognizer::TextRecognizer() = default;

TextRecognizer::~TextRecognizer() {
    if (api_) Tesseract::get()->TessBaseAPIDelete(api_);
}

// A second call after success returns true at once. The handle is stored only when Init2 succeeds;
// a failed init deletes it, so open() can be tried again.
bool TextRecognizer::open(QString* why, const QString& dataDir) {
    if (api_) return true;
    const QString problem = TextRecognizer::problem(dataDir);
    if (!problem.isEmpty()) {
        if (why) *why = problem;
        return false;
    }
    const Tesseract& tess = *Tesseract::get();
    TessBaseAPI* api = tess.TessBaseAPICreate();
    // Tesseract's own messages go to standard error unless sent elsewhere.
    tess.TessBaseAPISetVariable(api, "debug_file", "/dev/null");
    const QByteArray dir = QFile::encodeName(dataDir);
    if (tess.TessBaseAPIInit2(api, dir.constData(), kLanguages.toUtf8().constData(),
                              tesseract::OEM_LSTM_ONLY) != 0) {
        tess.TessBaseAPIDelete(api);
        if (why) *why = QStringLiteral("글자 인식 데이터를 읽을 수 없어 쓸 수 없어요");
        return false;
    }
    tess.TessBaseAPISetVariable(api, "debug_file", "/dev/null");
    api_ = api;
    return true;
}

TextRecognizer::Result TextRecognizer::recognizeFile(const QString& path,
                                                     const KeepGoing& keepGoing) {
    const QImage image = ImagePreview::read(path, kMaxSide);
    if (image.isNull()) return {};
    return recognize(image, keepGoing);
}

TextRecognizer::Result TextRecognizer::recognize(const QImage& image, const KeepGoing& keepGoing) {
    if (!api_ || image.isNull()) return {};
    const QImage grey = greyOnWhite(image);
    Result result = pass(grey, tesseract::PSM_AUTO, keepGoing);
    // A page's layout finds lines of text; the labels scattered over a window or
    // a panel it mostly misses, so a picture where it found little is read once
    // more as sparse text, and what either found is kept.
    if (result.outcome == Outcome::Done && result.text.size() < kSparseBelow) {
        const Result sparse = pass(grey, tesseract::PSM_SPARSE_TEXT, keepGoing);
        if (sparse.outcome != Outcome::Done) return sparse;
        // "File" from the layout pass and "Save" from the sparse pass give "File Save"; words both
        // found appear twice.
        if (!sparse.text.isEmpty())
            result.text = result.text.isEmpty() ? sparse.text : result.text + u' ' + sparse.text;
    }
    return result;
}

TextRecognizer::Result TextRecognizer::pass(const QImage& grey, int mode,
                                            const KeepGoing& keepGoing) {
    const Tesseract& tess = *Tesseract::get();
    tess.TessBaseAPISetPageSegMode(api_, TessPageSegMode(mode));
    // One byte per pixel; bytesPerLine carries QImage's padded row length.
    tess.TessBaseAPISetImage(api_, grey.constBits(), grey.width(), grey.height(), 1,
                             int(grey.bytesPerLine()));
    // Screens are about this dense; without it Tesseract guesses and says so.
    tess.TessBaseAPISetSourceResolution(api_, 96);

    Cancel cancel{&keepGoing};
    ETEXT_DESC* monitor = tess.TessMonitorCreate();
    tess.TessMonitorSetCancelFunc(monitor, &cancelled);
    tess.TessMonitorSetCancelThis(monitor, &cancel);
    // Blocks until recognition ends; the monitor is deleted right after, before cancel, a local,
    // goes out of scope.
    const int status = tess.TessBaseAPIRecognize(api_, monitor);
    tess.TessMonitorDelete(monitor);

    Result result;
    // Cancellation wins over the status; a non-zero status keeps the default outcome and is only
    // logged.
    if (cancel.cancelled) {
        result.outcome = Outcome::Cancelled;
    } else if (status != 0) {
        qCDebug(lcText) << "recognition failed" << status;
    } else {
        char* text = tess.TessBaseAPIGetUTF8Text(api_);
        result.outcome = Outcome::Done;
        result.text = text ? collapsed(text) : QString();
        if (text) tess.TessDeleteText(text);
    }
    // Drops the image and results so the next pass starts afresh on the shared handle.
    tess.TessBaseAPIClear(api_);
    return result;
}
