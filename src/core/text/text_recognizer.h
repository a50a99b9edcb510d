#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// Finds the words in a picture with Tesseract, Korean and English. One instance
// belongs to one thread at a time; it holds the trained data once opened.
class TextRecognizer {
  public:
    // Changes whenever what is recognised changes, so stored texts are redone.
    static constexpr int kVersion = 3;
    // Pictures are recognised with their longest side at most this: larger
    // screenshots are high-density ones whose text stays legible at half size.
    static constexpr int kMaxSide = 2048;
    static inline const QString kLanguages = QStringLiteral("kor+eng");

    // Where the trained data is looked for: $TESSDATA_PREFIX, else the system's.
    static QString dataDirectory();
    // Why recognition cannot work here (a sentence for the settings row), or
    // empty when the library and both languages' data are present.
    static QString problem(const QString& dataDir = dataDirectory());

    TextRecognizer();
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Loads the library and the trained data; on failure `why` says why.
    bool open(QString* why = nullptr, const QString& dataDir = dataDirectory());

    // Asked between words; may block (to pause) and returns false to give up.
    using KeepGoing = std::function<bool()>;
    enum class Outcome { Done, Unreadable, Cancelled };
    struct Result {
        Outcome outcome = Outcome::Unreadable;
        QString text;  // white space runs collapsed to one space
    };
    // A picture file, read within the program's decode limit and shrunk to kMaxSide.
    Result recognizeFile(const QString& path, const KeepGoing& keepGoing = {});
    Result recognize(const QImage& image, const KeepGoing& keepGoing = {});

  private:
    tesseract::TessBaseAPI* api_ = nullptr;
};
