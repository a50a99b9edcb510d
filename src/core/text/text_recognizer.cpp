#include "core/text/text_recognizer.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "core/media/image_preview.h"
#include "core/text/tesseract_library.h"
#include "core/text/text_log.h"

namespace {

const QString kSystemData = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");

struct Cancel {
    const TextRecognizer::KeepGoing* keepGoing = nullptr;
    bool cancelled = false;
};

bool cancelled(void* data, int /*words*/) {
    auto* cancel = static_cast<Cancel*>(data);
    if (!cancel->cancelled && *cancel->keepGoing && !(*cancel->keepGoing)())
        cancel->cancelled = true;
    return cancel->cancelled;
}

// Tesseract reads 8-bit grey fastest; transparent parts become white paper.
QImage greyOnWhite(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_Grayscale8);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper.convertToFormat(QImage::Format_Grayscale8);
}

// Light text on a dark ground (a dark theme, a terminal) made dark on light: the
// recogniser's thresholds and its network take ink to be darker than the paper.
// Decided by the brightness around each tile of the picture, so that a dark window
// on a light desktop is turned over and the desktop around it is not.
QImage darkOnLight(QImage grey) {
    constexpr int kTile = 32;  // a few lines of a screen's text
    const int columns = (grey.width() + kTile - 1) / kTile;
    const int rows = (grey.height() + kTile - 1) / kTile;
    std::vector<qint64> sums(size_t(columns) * size_t(rows), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        qint64* row = sums.data() + size_t(y / kTile) * size_t(columns);
        for (int x = 0; x < grey.width(); ++x) row[x / kTile] += line[x];
    }
    // A tile with its eight neighbours: large enough that the strokes of large type
    // do not pass for a dark ground.
    std::vector<bool> dark(sums.size());
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < columns; ++tx) {
            qint64 sum = 0, pixels = 0;
            for (int y = std::max(0, ty - 1); y <= std::min(rows - 1, ty + 1); ++y)
                for (int x = std::max(0, tx - 1); x <= std::min(columns - 1, tx + 1); ++x) {
                    sum += sums[size_t(y) * size_t(columns) + size_t(x)];
                    pixels += qint64(std::min(kTile, grey.width() - x * kTile)) *
                              std::min(kTile, grey.height() - y * kTile);
                }
            dark[size_t(ty) * size_t(columns) + size_t(tx)] = sum < pixels * 128;
        }
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        const size_t row = size_t(y / kTile) * size_t(columns);
        for (int x = 0; x < grey.width(); ++x)
            if (dark[row + size_t(x / kTile)]) line[x] = uchar(255 - line[x]);
    }
    return grey;
}

QString collapsed(const char* utf8) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString::fromUtf8(utf8).replace(blanks, QStringLiteral(" ")).trimmed();
}

}  // namespace

QString TextRecognizer::dataDirectory() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    return prefix.isEmpty() ? kSystemData : prefix;
}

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
    // Thresholds of each part of the picture (Sauvola's): one threshold for the
    // whole picture turns a grey panel or button black together with its text.
    tess.TessBaseAPISetVariable(api, "thresholding_method", "2");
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
    const QImage paper = darkOnLight(greyOnWhite(image));
    const Tesseract& tess = *Tesseract::get();
    // Sparse text finds the lines of a page as well as the labels scattered over a
    // window, where the page layout drops whole lines it cannot place in a column.
    tess.TessBaseAPISetPageSegMode(api_, tesseract::PSM_SPARSE_TEXT);
    tess.TessBaseAPISetImage(api_, paper.constBits(), paper.width(), paper.height(), 1,
                             int(paper.bytesPerLine()));
    // Less than a screen's density (96): told 96, Tesseract parts a line of large
    // Hangul into one line of syllables without their final consonants and one of
    // those consonants; told 70, it reads the line whole, and small text as well.
    tess.TessBaseAPISetSourceResolution(api_, 70);

    Cancel cancel{&keepGoing};
    ETEXT_DESC* monitor = tess.TessMonitorCreate();
    tess.TessMonitorSetCancelFunc(monitor, &cancelled);
    tess.TessMonitorSetCancelThis(monitor, &cancel);
    const int status = tess.TessBaseAPIRecognize(api_, monitor);
    tess.TessMonitorDelete(monitor);

    Result result;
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
    tess.TessBaseAPIClear(api_);
    return result;
}
