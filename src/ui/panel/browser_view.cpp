/*
 * Builds the browser's content: a header with search field, record controls and gear menu, tabs
 * for screenshots and recordings, a grid or an empty-state label, and an undo notice. refresh
 * filters the library's shots by tab and query, adding indexed text when a query is given. It
 * hands the list to ShotListModel and keeps the selection's order and members in step. Pinches,
 * Control-wheel and zoom keys all pass through magnify and one Pinch accumulator, which moves the
 * stored column count of the current tab by one per step.
 */
#include "ui/panel/browser_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "core/library/selection.h"
#include "core/library/shot_filter.h"
#include "core/library/shot_library.h"
#include "core/previews/thumbs.h"
#include "core/settings/settings_store.h"
#include "core/settings/user_defaults.h"
#include "core/text/text_indexer.h"
#include "ui/files/file_actions.h"
#include "ui/files/file_drag.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"
#include "ui/panel/hidden_release.h"
#include "ui/panel/preview_window.h"
#include "ui/panel/undo_notice.h"
#include "ui/tray/closure_menu_item.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/symbol_button.h"
#include "ui/widgets/symbols.h"

namespace {

const QString kScreenshots = QStringLiteral("스크린샷");
const QString kRecordings = QStringLiteral("화면 기록");
const QString kSearchSuffix = QStringLiteral("에서 찾기");
const QString kNoneSuffix = QStringLiteral("이 없어요");
const QString kSearchedPrefix = QStringLiteral("찾는 ");

// Sizes in device-independent pixels, which is what the platform's points are.
constexpr int kSearchFontSize = 17;
constexpr int kSymbolSize = 16;
constexpr int kGearSize = 16;
// One notch of a wheel, and what Control with plus or minus stands for: enough
// to pass either threshold in one go.
constexpr double kZoomStep = 0.2;
// One wheel notch in angleDelta units, which count eighths of a degree.
constexpr int kNotch = 120;
// Pixels of a Control-scroll on a touchpad per unit of magnification.
constexpr double kPixelsPerMagnification = 250;

// Shots compare by name and date only; a file rewritten in place keeps both (its
// birth time dates it) and must still reach its cell, or the cell keeps what it
// made of the file before.
bool sameFiles(const QList<Shot>& a, const QList<Shot>& b) {
    // a == b runs first, so std::equal only ever sees lists of equal length.
    return a == b && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                                [](const Shot& x, const Shot& y) { return x.stamp == y.stamp; });
}

class Divider : public QWidget {
  public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Symbols::faded(palette().color(QPalette::WindowText), 0.12));
    }
};

}  // namespace

BrowserView::BrowserView(Library& lib, Settings& settings, Selection& sel, UserDefaults& d,
                         std::function<void()> onSettings, std::function<void()> onRecord,
                         QWidget* parent)
    : QWidget(parent),
      lib_(lib),
      settings_(settings),
      sel_(sel),
      d_(d),
      onSettings_(std::move(onSettings)),
      onRecord_(onRecord ? std::move(onRecord) : [] {}) {
    setMinimumSize(420, 360);
    // The last tab chosen comes back; screenshots when none was stored.
    videoTab_ = d_.boolean(kVideoTabKey).value_or(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildHeader creates search_, which the grid and the event filter below use, so it has to run
    // first.
    header_ = buildHeader();
    column->addWidget(header_);
    column->addWidget(new Divider(this));

    tabs_ = new SegmentedControl({kScreenshots, kRecordings}, this);
    tabs_->setCurrent(videoTab_ ? 1 : 0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(14, 10, 14, 4);
    tabRow->addWidget(tabs_);
    column->addLayout(tabRow);

    model_ = new ShotListModel(this);
    grid_ = new ShotGrid(*model_, sel_, this);
    new HiddenRelease(this, kReleaseAfterMs, [this] {
        grid_->releasePictures();
        Thumbs::releaseMemory();
    });
    actions_ = new FileActions(lib_, sel_, this);
    grid_->setTypingTarget(search_);
    // The view filters the search field's keys for preview, undo and the Down arrow.
    search_->installEventFilter(this);
    empty_ = new QLabel(this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    content_ = new QStackedWidget(this);
    content_->addWidget(grid_);
    content_->addWidget(empty_);
    column->addWidget(content_, 1);
    notice_ = new UndoNotice(this);
    column->addWidget(notice_);
    wireFileActions();
    applyColors();

    connect(&lib_, &Library::shotsChanged, this, &BrowserView::refresh);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        refresh();
    });
    connect(tabs_, &SegmentedControl::activated, this,
            [this](int index) { setVideoTab(index == 1); });
    // animateColumns_ is true only inside setCols, so only changes made by zooming animate.
    connect(&settings_, &Settings::columnsChanged, this, [this] { showColumns(animateColumns_); });
    connect(&settings_, &Settings::videoColumnsChanged, this,
            [this] { showColumns(animateColumns_); });

    auto zoomKeys = [this](const QKeySequence& keys, double magnification) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, magnification] { zoomStep(magnification); });
    };
    // Each sequence gets its own shortcut, making one zoom step per press.
    zoomKeys(QKeySequence::ZoomIn, kZoomStep);
    // Plus shares its key with "=" on many layouts; Control with it should not
    // need Shift as well.
    zoomKeys(QKeySequence(Qt::CTRL | Qt::Key_Equal), kZoomStep);
    zoomKeys(QKeySequence::ZoomOut, -kZoomStep);

    applyTexts();
    showColumns(false);
    // The first refresh shows the grid or the empty label before any library signal arrives.
    refresh();
}

BrowserView::~BrowserView() {
    // Removed only when showEvent installed it, and only while qApp still exists.
    if (pinchMonitor_ && qApp) qApp->removeEventFilter(this);
}

QWidget* BrowserView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);

    row->addWidget(new SymbolLabel(Symbols::Symbol::Magnifier, kSymbolSize, header), 0,
                   Qt::AlignVCenter);

    search_ = new QLineEdit(header);
    search_->setFrame(false);
    QFont font = search_->font();
    font.setPixelSize(kSearchFontSize);
    search_->setFont(font);
    search_->setClearButtonEnabled(true);
    // The plain field of the platform: no box, the header shows through.
    QPalette pal = search_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    search_->setPalette(pal);
    row->addWidget(search_, 1);

    recordSlot_ = new QHBoxLayout;
    recordSlot_->setSpacing(10);
    row->addLayout(recordSlot_);

    gear_ = new SymbolButton(Symbols::icon(Symbols::Symbol::Gear, QPalette::WindowText, 0.8),
                             kGearSize, SymbolButton::Look::Lit, header);
    gear_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(gear_);
    // The items hold a QPointer, so a trigger after the view is gone does nothing.
    QPointer<BrowserView> self(this);
    ClosureMenuItem::add(*menu, QStringLiteral("설정…"), [self] {
        if (self && self->onSettings_) self->onSettings_();
    });
    ClosureMenuItem::add(*menu, QStringLiteral("폴더 열기"), [self] {
        if (self) QDesktopServices::openUrl(QUrl::fromLocalFile(self->settings_.folder()));
    });
    menu->addSeparator();
    ClosureMenuItem::add(*menu, QStringLiteral("종료"), [] { QCoreApplication::quit(); });
    gear_->setMenu(menu);
    row->addWidget(gear_, 0, Qt::AlignVCenter);
    return header;
}

void BrowserView::setTexts(const TextIndexer* texts) {
    texts_ = texts;
    if (!texts_) return;
    // New words can bring a picture into what is being searched for.
    connect(texts_, &TextIndexer::textsChanged, this, [this] {
        // Without a query, text plays no part in matching, so new text causes no refresh.
        if (!ShotFilter::query(query_).isEmpty()) refresh();
    });
    refresh();
}

void BrowserView::setRecordControls(QWidget* controls) {
    recordSlot_->addWidget(controls, 0, Qt::AlignVCenter);
}

void BrowserView::applyTexts() {
    search_->setPlaceholderText((videoTab_ ? kRecordings : kScreenshots) + kSearchSuffix);
}

void BrowserView::setVideoTab(bool on) {
    if (on == videoTab_) return;
    videoTab_ = on;
    // The tab is stored, and the selection is cleared since its shots belong to the other tab.
    d_.setBool(kVideoTabKey, on);
    tabs_->setCurrent(on ? 1 : 0);
    sel_.clear();
    applyTexts();
    // Each tab has its own stored column count, shown without animation on a switch.
    showColumns(false);
    refresh();
}

void BrowserView::refresh() {
    const QString q = ShotFilter::query(query_);
    QList<Shot> list;
    bool tabHasShots = false;
    for (const Shot& s : lib_.shots()) {
        // tabHasShots tells an empty tab apart from a search that matched nothing, and the empty
        // text shows which.
        if (s.isVideo() != videoTab_) continue;
        tabHasShots = true;
        if (ShotFilter::matches(q, s.name(),
                                texts_ && !q.isEmpty() ? texts_->textOf(s.url) : QString()))
            list.push_back(s);
    }

    if (list.isEmpty()) {
        const QString tab = videoTab_ ? kRecordings : kScreenshots;
        empty_->setText((tabHasShots ? kSearchedPrefix : QString()) + tab + kNoneSuffix);
        content_->setCurrentWidget(empty_);
        if (gridShown_) {
            // The grid goes away with what its cells had loaded; the order stays as it was.
            gridShown_ = false;
            list_.clear();
            // Emptying the model drops every row's load state, so previews load again when the
            // grid returns.
            model_->setShots({});
        }
        return;
    }

    const bool appearing = !gridShown_;
    // A shown grid with the same files, in order and stamps, needs no update. A grid coming back
    // always takes the list.
    if (!appearing && sameFiles(list, list_)) return;
    list_ = list;
    model_->setShots(list_);
    QList<QUrl> order;
    order.reserve(list_.size());
    for (const Shot& s : list_) order.push_back(s.url);
    sel_.setOrder(order);
    if (appearing) {
        gridShown_ = true;
        content_->setCurrentWidget(grid_);
        return;
    }
    // Selected URLs that are no longer shown are dropped, so the selection holds only rows of the
    // grid.
    QSet<QUrl> kept;
    for (const QUrl& url : sel_.urls())
        if (model_->rowOf(url) >= 0) kept.insert(url);
    sel_.setUrls(kept);
}

QString BrowserView::emptyText() const {
    // Empty while the grid is shown, as the label is out of sight then.
    return gridShown_ ? QString() : empty_->text();
}

qint64 BrowserView::storedColumns() const {
    return videoTab_ ? settings_.videoColumns() : settings_.columns();
}

void BrowserView::showColumns(bool animate) {
    // At least one; as many as stored otherwise, as far as they fit.
    const qint64 shown = std::clamp<qint64>(storedColumns(), 1, std::numeric_limits<int>::max());
    grid_->setColumns(int(shown), animate);
}

void BrowserView::setCols(qint64 n) {
    // Clamped to the allowed range, and an unchanged count stores nothing.
    const qint64 c = std::clamp(n, kMinColumns, kMaxColumns);
    if (c == storedColumns()) return;
    // The flag is set only around the store, so a column signal handled during it animates and any
    // other does not.
    animateColumns_ = true;
    if (videoTab_)
        settings_.setVideoColumns(c);
    else
        settings_.setColumns(c);
    animateColumns_ = false;
}

void BrowserView::magnify(Pinch::Phase phase, double magnification) {
    // Pinch turns magnification into whole steps; 0 means no threshold was crossed.
    const int step = pinch_.feed(phase, magnification);
    if (step == 0) return;
    // The stored count as it is, before clamping; kept clear of overflow at the extremes.
    const qint64 current = storedColumns();
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // Example: a stored 3 with step -1 tries 2, and setCols then clamps it and stores it only if
    // it differs.
    if (step < 0)
        setCols(current == lowest ? current : current - 1);
    else
        setCols(current == highest ? current : current + 1);
}

void BrowserView::zoomStep(double magnification) {
    // A full Began, Changed, Ended cycle, so each key press or whole notch counts as one gesture
    // of its own.
    magnify(Pinch::Phase::Began, 0);
    magnify(Pinch::Phase::Changed, magnification);
    magnify(Pinch::Phase::Ended, 0);
}

void BrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!pinchMonitor_ && qApp) {
        // Installed on the whole application once, so pinches and Control-wheel over any child
        // reach eventFilter.
        qApp->installEventFilter(this);
        pinchMonitor_ = true;
    }
}

void BrowserView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (preview_) preview_->hide();
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
    // Preview keys are checked first, for every watched object the filter sees.
    if (previewKey(event)) return true;
    if (watched == search_ && undoKey(event)) return true;
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && gridShown_) {
        enterGrid();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        auto* target = qobject_cast<QWidget*>(watched);
        // Control with the wheel anywhere over the browser zooms instead of scrolling.
        if ((wheel->modifiers() & Qt::ControlModifier) && target &&
            (target == this || isAncestorOf(target))) {
            wheelZoom(wheel);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
            case Qt::BeginNativeGesture:
                magnify(Pinch::Phase::Began, 0);
                break;
            case Qt::ZoomNativeGesture:
                magnify(Pinch::Phase::Changed, gesture->value());
                // Every pinch of the application is ours, whichever window it aims at;
                // accepted, so that it does not travel on to the parents.
                gesture->accept();
                return true;
            case Qt::EndNativeGesture:
                magnify(Pinch::Phase::Ended, 0);
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BrowserView::wheelZoom(QWheelEvent* event) {
    event->accept();
    // Touchpads report pixels, and 250 of them make one unit. Mice report angle, and a notch of
    // 120 makes 0.2.
    const double delta = event->pixelDelta().y() != 0
                             ? event->pixelDelta().y() / kPixelsPerMagnification
                             : event->angleDelta().y() * kZoomStep / kNotch;
    switch (event->phase()) {
        case Qt::ScrollBegin:
            magnify(Pinch::Phase::Began, delta);
            return;
        case Qt::ScrollUpdate:
            magnify(Pinch::Phase::Changed, delta);
            return;
        case Qt::ScrollEnd:
            magnify(Pinch::Phase::Ended, delta);
            return;
        // Momentum after the fingers lift is ignored, so a flick does not keep zooming.
        case Qt::ScrollMomentum:
            return;
        case Qt::NoScrollPhase:
            break;
    }
    // A mouse wheel: each whole notch is one gesture of its own.
    wheelAngle_ += event->angleDelta().y();
    while (std::abs(wheelAngle_) >= kNotch) {
        const int sign = wheelAngle_ > 0 ? 1 : -1;
        zoomStep(sign * kZoomStep);
        wheelAngle_ -= sign * kNotch;
    }
}

void BrowserView::applyColors() {
    QPalette pal = empty_->palette();
    // Run again on palette and style changes, so the empty label keeps the secondary text colour.
    pal.setColor(QPalette::WindowText, Symbols::secondary(palette()));
    empty_->setPalette(pal);
}

void BrowserView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
    QWidget::changeEvent(event);
}
