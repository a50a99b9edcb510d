/*
 * Builds the settings window's content: a folder section with a subfolder switch and, where the
 * system's tool can be steered, a file type; then a section for the window hotkey and the login
 * item. addSection() inserts further sections between the two. Controls write straight into
 * Settings, HotKey or LoginItem, and Settings' change signals update the controls through
 * showFolder, showHotKey or a signal blocker. Capturing a hotkey works as a small state machine.
 * startRecording() unregisters the current key and installs an application-wide event filter.
 * stopRecording() removes the filter and registers the stored key again; it is reached by Escape,
 * an accepted key, a second click or hiding the view.
 */
#include "ui/settings/settings_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/hot_key.h"
#include "core/settings/login_item.h"
#include "core/settings/screenshot_prefs.h"
#include "core/settings/settings_store.h"
#include "ui/settings/form_section.h"
#include "ui/widgets/elided_label.h"

namespace {

// Used as each combo item's data; the system type read back is matched against these with
// findData.
const QString kTypes[] = {QStringLiteral("png"), QStringLiteral("jpg")};

QFont sized(QFont f, int pixels, QFont::Weight weight = QFont::Normal) {
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

}  // namespace

SettingsView::SettingsView(Settings& s, HotKey& hotKey, LoginItem& loginItem,
                           std::function<void()> restartLibrary, QWidget* parent)
    : QWidget(parent),
      chooseFolder(&SettingsView::runFolderDialog),
      s_(s),
      hotKey_(hotKey),
      loginItem_(loginItem),
      restartLibrary_(std::move(restartLibrary)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    // The form's own size decides the window's: fixed width, height from content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buildFolderSection();
    // Each section gets kWidth minus the left and right margins (40 pixels in all); addSection()
    // copies this width.
    const int inner = kWidth - layout->contentsMargins().left() - layout->contentsMargins().right();
    folderSection_->setFixedWidth(inner);
    layout->addWidget(folderSection_);
    keySection_ = buildKeySection();
    keySection_->setFixedWidth(inner);
    layout->addWidget(keySection_);
    connect(&s_, &Settings::folderChanged, this, &SettingsView::showFolder);
    connect(&s_, &Settings::hotKeyChanged, this, &SettingsView::showHotKey);
    connect(&s_, &Settings::includeSubfoldersChanged, this, [this] {
        // Blocked so the echo from Settings does not fire toggled and restart the library a second
        // time.
        const QSignalBlocker block(subfolders_);
        subfolders_->setChecked(s_.includeSubfolders());
    });
}

SettingsView::~SettingsView() {
    // The filter sits on qApp, which outlives this view, so it is removed here if a capture is
    // still running.
    if (monitor_) qApp->removeEventFilter(this);
}

void SettingsView::buildFolderSection() {
    // canSteer decides both whether the footer note appears and whether the file type row is
    // built.
    const bool steer = s_.system().canSteer();
    folderSection_ = new FormSection(
        QStringLiteral("스크린샷 폴더"),
        steer ? QStringLiteral("여기서 바꾸면 맥 스크린샷 저장 위치 · 형식도 같이 바뀌어요")
              : QString(),
        this);

    auto* folderRow = new QWidget;
    auto* h = new QHBoxLayout(folderRow);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel(folderRow);
    name_->setFont(sized(name_->font(), 13, QFont::Medium));
    name_->setTextFormat(Qt::PlainText);
    path_ = new ElidedLabel(folderRow);
    path_->setFont(sized(path_->font(), 11));
    path_->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(name_);
    texts->addWidget(path_);
    h->addLayout(texts, 1);
    changeFolder_ = new QPushButton(QStringLiteral("바꾸기…"), folderRow);
    h->addWidget(changeFolder_);
    connect(changeFolder_, &QPushButton::clicked, this, &SettingsView::pickFolder);
    folderSection_->addRow(folderRow);
    showFolder();

    subfolders_ = new QCheckBox(QStringLiteral("하위 폴더 포함"));
    subfolders_->setChecked(s_.includeSubfolders());
    connect(subfolders_, &QCheckBox::toggled, this, [this](bool on) {
        s_.setIncludeSubfolders(on);
        // The restart callback, when given, runs after every change of the switch.
        if (restartLibrary_) restartLibrary_();
    });
    folderSection_->addRow(subfolders_);

    // Only where the desktop's own tool follows what is picked here.
    if (steer) {
        type_ = new QComboBox;
        type_->addItem(QStringLiteral("PNG · 원본 (큼)"), kTypes[0]);
        type_->addItem(QStringLiteral("JPG · 작음"), kTypes[1]);
        // If the system's type is neither value, findData gives -1 and the combo shows no
        // selection. This runs before the connect below, so loading writes nothing back.
        type_->setCurrentIndex(type_->findData(s_.system().systemType()));
        connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Index -1, a cleared selection, writes nothing.
            if (index >= 0) s_.system().setSystemType(type_->itemData(index).toString());
        });
        folderSection_->addRow(QStringLiteral("파일 형식"), type_);
    }
}

FormSection* SettingsView::buildKeySection() {
    auto* section = new FormSection({}, {}, this);
    const QString reason = hotKey_.unavailableReason();
    // An empty reason means this program can register the key itself, so a capture button is
    // offered.
    if (reason.isEmpty()) {
        hotKeyButton_ = new QPushButton;
        hotKeyButton_->setMinimumWidth(90);
        // One button both starts and ends a capture. A second click ends it unchanged and
        // registers the stored key again.
        connect(hotKeyButton_, &QPushButton::clicked, this, [this] {
            if (recording_)
                stopRecording();
            else
                startRecording();
        });
        section->addRow(QStringLiteral("창 열기 단축키"), hotKeyButton_);
        showHotKey();
    } else {
        // No program may grab keys here: the desktop's own keyboard settings bind the command.
        auto* help = new QWidget;
        auto* v = new QVBoxLayout(help);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto* command = new QLabel(kToggleCommand, help);
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        command->setAlignment(Qt::AlignRight);
        QFont mono = command->font();
        mono.setFamily(QStringLiteral("monospace"));
        // The command is shown in a monospace, selectable label so it can be copied into the
        // desktop's keyboard settings.
        command->setFont(mono);
        auto* why = new QLabel(
            reason + QStringLiteral(" 키보드 설정에서 이 명령에 키를 지정하세요."), help);
        why->setFont(sized(why->font(), 11));
        why->setForegroundRole(QPalette::PlaceholderText);
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignRight);
        why->setMaximumWidth(260);
        v->addWidget(command);
        v->addWidget(why);
        section->addRow(QStringLiteral("창 열기 단축키"), help);
    }

    login_ = new QCheckBox(QStringLiteral("로그인 시 실행"));
    login_->setChecked(loginItem_.isEnabled());
    connect(login_, &QCheckBox::toggled, this, &SettingsView::loginChanged);
    section->addRow(login_);
    return section;
}

void SettingsView::showFolder() {
    name_->setText(s_.folderName());
    path_->setText(s_.folder());
}

void SettingsView::showHotKey() {
    // The button exists only when the key can be registered here; otherwise there is nothing to
    // update.
    if (!hotKeyButton_) return;
    hotKeyButton_->setText(recording_ ? kCapturing : HotKey::pretty(s_.hotKey()));
}

void SettingsView::addSection(FormSection* section) {
    auto* sections = static_cast<QVBoxLayout*>(layout());
    // minimumWidth equals the fixed width set in the constructor, so added sections line up with
    // the others.
    section->setFixedWidth(folderSection_->minimumWidth());
    // Inserting before the key section keeps that section last.
    sections->insertWidget(sections->indexOf(keySection_), section);
}

std::optional<QString> SettingsView::runFolderDialog(QWidget* parent, const QString& start) {
    return chooseDirectory(parent, start, QStringLiteral("스크린샷 폴더"));
}

std::optional<QString> SettingsView::chooseDirectory(QWidget* parent, const QString& start,
                                                     const QString& title) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(start);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("선택"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // A cancelled dialog and an empty selection both give nullopt, which callers treat as no
    // change.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first();
}

void SettingsView::pickFolder() {
    // The window is raised and activated first, so the modal dialog opens over it.
    if (window()) {
        window()->raise();
        window()->activateWindow();
    }
    const std::optional<QString> folder =
        chooseFolder ? chooseFolder(this, s_.folder()) : std::nullopt;
    if (!folder) return;
    // The library restarts only after a folder was actually chosen.
    s_.setFolder(*folder);
    if (restartLibrary_) restartLibrary_();
}

void SettingsView::loginChanged(bool on) {
    // A true result means the change took effect; on false the checkbox is reset below.
    if (loginItem_.setEnabled(on)) return;
    // Back to what the desktop really has; that is a change too and runs this once more.
    login_->setChecked(loginItem_.isEnabled());
}

void SettingsView::startRecording() {
    // recording_ is set before showHotKey() so the button shows the capturing text. The current
    // key is unregistered so it does not act while a new one is pressed.
    recording_ = true;
    showHotKey();
    hotKey_.unregister();
    // monitor_ keeps the filter from being installed twice.
    if (!monitor_) {
        qApp->installEventFilter(this);
        monitor_ = true;
    }
}

void SettingsView::stopRecording() {
    recording_ = false;
    showHotKey();
    if (monitor_) {
        qApp->removeEventFilter(this);
        monitor_ = false;
    }
    // Registers whatever Settings holds now: the new key after a capture, the old one after
    // Escape, a click or a hide.
    hotKey_.registerKey(s_.hotKey());
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closing the window ends a capture and leaves the stored key registered.
    if (!event->spontaneous()) stopRecording();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // With no capture running, every event passes through unchanged.
    if (!monitor_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so no shortcut acts on a key that is being captured.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    // A key that keyCodeOf cannot map, or a combination that string() rejects, yields no text, and
    // the capture keeps waiting.
    const auto code = hotKey_.keyCodeOf(key->key(), key->modifiers(), key->nativeScanCode());
    const auto text =
        code ? HotKey::string(quint16(*code), HotKey::eventFlags(key->modifiers())) : std::nullopt;
    if (text) {
        s_.setHotKey(*text);
        stopRecording();
    }
    // Every key press during a capture is consumed, recognised or not, so no widget reacts to it.
    return true;
}
