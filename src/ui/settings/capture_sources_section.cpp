/*
 * Shows the settings section that lists extra capture folders. It has one row per desktop tool's
 * folder found, each with a checkbox, then one row per folder the user added, each with a remove
 * button, followed by an add button. All state lives in Settings: checkboxes write the sourcesOff
 * list, and add and remove write addedFolders. rebuild() recreates every row when the settings'
 * folder or the added folders change, or when setFound() brings a different list. The rows sit in
 * a scroll area whose height fitHeight() recomputes after each rebuild and on each layout request
 * from the list.
 */
#include "ui/settings/capture_sources_section.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

#include "core/settings/settings_store.h"
#include "ui/settings/settings_view.h"
#include "ui/widgets/elided_label.h"

CaptureSourceRow::CaptureSourceRow(const CaptureSource& source, const QString& shownFolder,
                                   bool added, QWidget* parent)
    : QWidget(parent), id_(source.id), folder_(source.folder), tool_(source.tool) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    if (!tool_.isEmpty()) {
        // Plain text, so a tool name with markup characters is shown literally.
        auto* tool = new QLabel(tool_ + QStringLiteral(" — "), this);
        tool->setTextFormat(Qt::PlainText);
        h->addWidget(tool);
    }
    // The tool's name stays whole; a long folder gives way in its middle.
    folderLabel_ = new ElidedLabel(this);
    folderLabel_->setText(shownFolder);
    // The tooltip holds the full stored path, while the label shows the home-abbreviated form it
    // was given.
    folderLabel_->setToolTip(folder_);
    h->addWidget(folderLabel_, 1);
    h->addSpacing(8);
    if (added) {
        remove_ = new QPushButton(QStringLiteral("빼기"), this);
        remove_->setAccessibleName(QStringLiteral("빼기: ") + shownFolder);
        h->addWidget(remove_);
    } else {
        toggle_ = new QCheckBox(this);
        // text() reads the folder label set above, so the checkbox's accessible name carries both
        // tool and folder; it must come after setText.
        toggle_->setAccessibleName(text());
        h->addWidget(toggle_);
    }
}

// Same "tool — folder" form the row displays, built from the label's current text; with no tool it
// is only the folder.
QString CaptureSourceRow::text() const {
    return tool_.isEmpty() ? folderLabel_->text()
                           : tool_ + QStringLiteral(" — ") + folderLabel_->text();
}

CaptureSourcesSection::CaptureSourcesSection(Settings& s, QList<CaptureSource> found, QString home,
                                             QWidget* parent)
    : FormSection(kTitle, {}, parent),
      chooseFolder([](QWidget* parent, const QString& start) {
          return SettingsView::chooseDirectory(parent, start, QStringLiteral("폴더 추가"));
      }),
      s_(s),
      found_(std::move(found)),
      home_(std::move(home)) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rounded box shows through.
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(6);
    scroll->setWidget(list_);
    // setWidget() turns the fill on.
    list_->setAutoFillBackground(false);
    // The rows' sizes are known for sure only once they are polished and laid
    // out; the box's height follows them.
    list_->installEventFilter(this);
    // Kept only as a QWidget, since later code changes just its visibility and height.
    scroll_ = scroll;
    addRow(scroll);

    auto* addRowWidget = new QWidget;
    auto* h = new QHBoxLayout(addRowWidget);
    h->setContentsMargins(0, 0, 0, 0);
    add_ = new QPushButton(kAdd, addRowWidget);
    h->addWidget(add_);
    h->addStretch(1);
    connect(add_, &QPushButton::clicked, this, &CaptureSourcesSection::addFolder);
    addRow(addRowWidget);

    // Runs after add_ exists, because rebuild() ends the tab order at that button.
    rebuild();
    connect(&s_, &Settings::folderChanged, this, &CaptureSourcesSection::rebuild);
    connect(&s_, &Settings::addedFoldersChanged, this, &CaptureSourcesSection::rebuild);
    // A switch change does not rebuild. Only the found rows' checkboxes are updated, and a
    // QSignalBlocker stops setChecked from firing toggled and writing sourcesOff back.
    connect(&s_, &Settings::sourcesOffChanged, this, [this] {
        for (CaptureSourceRow* row : std::as_const(rows_)) {
            if (!row->toggle()) continue;
            const QSignalBlocker block(row->toggle());
            row->toggle()->setChecked(!s_.sourcesOff().contains(row->id()));
        }
    });
}

// Both paths are normalised first. With home "/home/a", "/home/a/Pictures/" becomes "~/Pictures"
// and "/home/a" becomes "~". "/home/ab" stays as is, because only a following '/' counts as inside
// home. An empty home or "/" turns the abbreviation off.
QString CaptureSourcesSection::shownPath(const QString& path, const QString& home) {
    const QString clean = QDir::cleanPath(path);
    const QString h = QDir::cleanPath(home);
    if (h.isEmpty() || h == u"/") return clean;
    if (clean == h) return QStringLiteral("~");
    if (clean.startsWith(h + u'/')) return u'~' + clean.mid(h.size());
    return clean;
}

void CaptureSourcesSection::rebuild() {
    // Rows may be rebuilt from inside one of their own buttons' signals.
    for (CaptureSourceRow* row : std::as_const(rows_)) {
        // hide() takes the row off screen at once. deleteLater() waits for the event loop, so a
        // button whose clicked signal is still being delivered is not destroyed under it.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    // Empties the layout: separators are scheduled for deletion, rows are skipped because the loop
    // above already scheduled them, and every layout item is freed.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !qobject_cast<CaptureSourceRow*>(w)) w->deleteLater();
        delete item;
    }

    const QString settingsFolder = QDir::cleanPath(s_.folder());
    // Puts a separator before every row except the first, using rows_ as the count of rows placed
    // so far.
    const auto addLine = [this] {
        if (rows_.isEmpty()) return;
        auto* line = new QFrame(list_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setForegroundRole(QPalette::Midlight);
        // Made while the list may be on screen already: unhidden, the layout
        // counts it at once.
        line->show();
        listLayout_->addWidget(line);
    };
    for (const CaptureSource& source : std::as_const(found_)) {
        // The settings' folder is listed whatever a switch here says.
        if (QDir::cleanPath(source.folder) == settingsFolder) continue;
        addLine();
        auto* row = new CaptureSourceRow(source, shownPath(source.folder, home_), false, list_);
        // A source counts as on unless its id is in sourcesOff.
        row->toggle()->setChecked(!s_.sourcesOff().contains(source.id));
        // The id is copied into the lambda because `source` refers into found_, which setFound()
        // can replace.
        const QString id = source.id;
        connect(row->toggle(), &QCheckBox::toggled, this,
                [this, id](bool on) { switchSource(id, on); });
        row->show();
        listLayout_->addWidget(row);
        rows_.append(row);
    }
    for (const QString& folder : s_.addedFolders()) {
        addLine();
        CaptureSource source;
        // An added folder's id is the added prefix followed by its path; such rows offer removal,
        // not a switch.
        source.id = CaptureSources::kAddedPrefix + folder;
        source.folder = folder;
        auto* row = new CaptureSourceRow(source, shownPath(folder, home_), true, list_);
        connect(row->removeButton(), &QPushButton::clicked, this,
                [this, folder] { removeFolder(folder); });
        row->show();
        listLayout_->addWidget(row);
        rows_.append(row);
    }

    // The keyboard goes down the rows, then to the button under them.
    QWidget* previous = nullptr;
    for (CaptureSourceRow* row : std::as_const(rows_)) {
        // Each row has one control, so focus moves through checkboxes and remove buttons in row
        // order and then to add_. With no rows the tab order is left unchanged.
        QWidget* control =
            row->toggle() ? static_cast<QWidget*>(row->toggle()) : row->removeButton();
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
    if (previous) setTabOrder(previous, add_);

    // An empty list hides the scroll area; fitHeight() then returns early and leaves the last
    // height in place.
    scroll_->setVisible(!rows_.isEmpty());
    fitHeight();
}

bool CaptureSourcesSection::eventFilter(QObject* watched, QEvent* event) {
    // The base filter's answer is still returned, so the layout request is handled as usual.
    if (watched == list_ && event->type() == QEvent::LayoutRequest) fitHeight();
    return FormSection::eventFilter(watched, event);
}

void CaptureSourcesSection::fitHeight() {
    // With more than kVisibleRows (6) rows, the height sums every layout item, rows and
    // separators, each plus spacing, up to the seventh row, and adds half of that row. For
    // 30-pixel rows, 1-pixel lines and spacing 6: 6*36 + 6*7 + 15 = 273.
    if (rows_.isEmpty()) return;
    // A long list scrolls, with the next row cut in half to say so.
    int height = listLayout_->sizeHint().height();
    if (rows_.size() > kVisibleRows) {
        height = 0;
        for (int i = 0; i < listLayout_->count(); ++i) {
            QWidget* w = listLayout_->itemAt(i)->widget();
            if (w == rows_[kVisibleRows]) {
                height += w->sizeHint().height() / 2;
                break;
            }
            height += w->sizeHint().height() + listLayout_->spacing();
        }
    }
    // Resizing is skipped when both the height and the minimum already match.
    if (scroll_->height() != height || scroll_->minimumHeight() != height)
        scroll_->setFixedHeight(height);
}

void CaptureSourcesSection::setFound(QList<CaptureSource> found) {
    // An equal list leaves the existing rows and their focus alone instead of recreating them.
    if (found == found_) return;
    found_ = std::move(found);
    rebuild();
}

void CaptureSourcesSection::switchSource(const QString& id, bool on) {
    // Removing the id before appending keeps it in the list at most once, however often it is
    // switched.
    QStringList off = s_.sourcesOff();
    off.removeAll(id);
    if (!on) off.append(id);
    s_.setSourcesOff(off);
}

void CaptureSourcesSection::addFolder() {
    // The dialog opens in the last added folder, or in home when none has been added.
    const QString start = s_.addedFolders().isEmpty() ? home_ : s_.addedFolders().last();
    const std::optional<QString> chosen = chooseFolder ? chooseFolder(this, start) : std::nullopt;
    if (!chosen) return;
    // A relative choice is made absolute against the working directory and normalised, so the
    // duplicate check compares paths in the same form.
    const QString folder = QDir::cleanPath(QDir(*chosen).absolutePath());
    QStringList folders = s_.addedFolders();
    // Added twice is listed once; the settings' folder is listed already.
    if (folders.contains(folder) || folder == QDir::cleanPath(s_.folder())) return;
    folders.append(folder);
    s_.setAddedFolders(folders);
}

void CaptureSourcesSection::removeFolder(const QString& folder) {
    QStringList folders = s_.addedFolders();
    // removeAll drops every equal entry before the list is written back.
    folders.removeAll(folder);
    s_.setAddedFolders(folders);
}
