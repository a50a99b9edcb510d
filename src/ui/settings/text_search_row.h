#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class Settings;
class TextIndexer;

// The settings row "사진 속 글자도 찾기": the switch for "searchText", how many
// pictures have been read while reading goes on, and why it cannot work where
// it cannot.
class TextSearchRow : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kTitle = QStringLiteral("사진 속 글자도 찾기");

    TextSearchRow(Settings& s, const TextIndexer& indexer, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    // "N / M" while pictures are being read, else empty.
    QString progressText() const;
    // Why it cannot work, else empty.
    QString problemText() const;

  private:
    void refresh();

    Settings& s_;
    const TextIndexer& indexer_;
    QCheckBox* toggle_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* problem_ = nullptr;
};
