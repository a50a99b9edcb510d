#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/sources/capture_source.h"
#include "ui/settings/form_section.h"

class ElidedLabel;
class QCheckBox;
class QPushButton;
class QVBoxLayout;
class Settings;

// One place captures are listed from, in the settings window: the tool's name
// and its folder, and a switch for a folder a desktop tool saves into
// ("sourcesOff"), or 빼기 for a folder the user added ("addedFolders").
class CaptureSourceRow : public QWidget {
    Q_OBJECT
  public:
    CaptureSourceRow(const CaptureSource& source, const QString& shownFolder, bool added,
                     QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    const QString& folder() const { return folder_; }
    // Null for an added folder.
    QCheckBox* toggle() const { return toggle_; }
    // Null for a found source.
    QPushButton* removeButton() const { return remove_; }
    ElidedLabel* folderLabel() const { return folderLabel_; }
    QString text() const;

  private:
    QString id_;
    QString folder_;
    QString tool_;
    ElidedLabel* folderLabel_ = nullptr;
    QCheckBox* toggle_ = nullptr;
    QPushButton* remove_ = nullptr;
};

// "다른 곳의 캡처": the desktop tools' folders found, each with its switch, the
// folders the user added, and "폴더 추가…". A long list scrolls.
class CaptureSourcesSection : public FormSection {
    Q_OBJECT
  public:
    static inline const QString kTitle = QStringLiteral("다른 곳의 캡처");
    static inline const QString kAdd = QStringLiteral("폴더 추가…");
    static constexpr int kVisibleRows = 6;

    using FolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString&)>;

    // `found`: the desktop tools' sources; `home` is written as "~".
    CaptureSourcesSection(Settings& s, QList<CaptureSource> found, QString home,
                          QWidget* parent = nullptr);

    // A directories-only chooser; nothing on cancel.
    FolderChooser chooseFolder;

    // The desktop tools' sources found anew.
    void setFound(QList<CaptureSource> found);

    QList<CaptureSourceRow*> rows() const { return rows_; }
    QPushButton* addButton() const { return add_; }
    void addFolder();

    // `path` with the home folder written as "~".
    static QString shownPath(const QString& path, const QString& home);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rebuild();
    void fitHeight();
    void switchSource(const QString& id, bool on);
    void removeFolder(const QString& folder);

    Settings& s_;
    QList<CaptureSource> found_;
    QString home_;
    QList<CaptureSourceRow*> rows_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* scroll_ = nullptr;
    QPushButton* add_ = nullptr;
};
