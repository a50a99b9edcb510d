#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class FormSection;
class HotKey;
class LoginItem;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class Settings;

// The settings window's content: the folder, subfolders, the system screenshot
// format, the hot key and start at login. Change handlers run on changes only.
class SettingsView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 440;
    static inline const QString kCapturing = QStringLiteral("키를 누르세요… (esc 취소)");
    static inline const QString kToggleCommand = QStringLiteral("zivozorid --toggle");

    // Shows a directories-only chooser starting at the given folder; nothing on cancel.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString&)>;

    SettingsView(Settings& s, HotKey& hotKey, LoginItem& loginItem,
                 std::function<void()> restartLibrary, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The platform's folder chooser unless replaced.
    FolderChooser chooseFolder;
    static std::optional<QString> runFolderDialog(QWidget* parent, const QString& start);
    // The same chooser under another title.
    static std::optional<QString> chooseDirectory(QWidget* parent, const QString& start,
                                                  const QString& title);

    // The first section, where general rows go.
    FormSection* folderSection() const { return folderSection_; }
    // Another section, below those there and above the hot key's. Takes ownership.
    void addSection(FormSection* section);
    bool recording() const { return recording_; }

    // The controls, for whoever drives the view without a mouse.
    QPushButton* changeFolderButton() const { return changeFolder_; }
    QCheckBox* subfoldersToggle() const { return subfolders_; }
    QComboBox* typePicker() const { return type_; }
    QPushButton* hotKeyButton() const { return hotKeyButton_; }
    QCheckBox* loginToggle() const { return login_; }
    ElidedLabel* pathLabel() const { return path_; }

    void pickFolder();
    void startRecording();
    void stopRecording();

  protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildFolderSection();
    FormSection* buildKeySection();
    void showFolder();
    void showHotKey();
    void loginChanged(bool on);

    Settings& s_;
    HotKey& hotKey_;
    LoginItem& loginItem_;
    std::function<void()> restartLibrary_;
    bool recording_ = false;
    bool monitor_ = false;

    FormSection* folderSection_ = nullptr;
    FormSection* keySection_ = nullptr;
    QLabel* name_ = nullptr;
    ElidedLabel* path_ = nullptr;
    QPushButton* changeFolder_ = nullptr;
    QCheckBox* subfolders_ = nullptr;
    QComboBox* type_ = nullptr;
    QPushButton* hotKeyButton_ = nullptr;
    QCheckBox* login_ = nullptr;
};
