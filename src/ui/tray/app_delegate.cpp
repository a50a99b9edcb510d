#include "ui/tray/app_delegate.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "core/library/shot_library.h"
#include "core/recording/derivi_recorder.h"
#include "core/settings/hot_key.h"
#include "core/settings/settings_store.h"
#include "core/update/updater.h"
#include "platform/platform.h"
#include "ui/files/file_drag.h"
#include "ui/panel/browser_panel.h"
#include "ui/settings/settings_window.h"
#include "ui/tray/closure_menu_item.h"
#include "ui/tray/status_item.h"

// Why the panel shows and hides: QT_LOGGING_RULES=zivozorid.panel.debug=true
Q_LOGGING_CATEGORY(lcPanel, "zivozorid.panel", QtWarningMsg)

AppDelegate::AppDelegate(Library& library, Settings& settings, UserDefaults& d,
                         ContentFactory makeContent, QObject* parent)
    : QObject(parent),
      library_(library),
      settings_(settings),
      d_(d),
      makeContent_(std::move(makeContent)) {}

AppDelegate::~AppDelegate() {
    delete panel_;
    delete settingsWindow_;
}

void AppDelegate::applicationDidFinishLaunching() {
    statusItem_ = new StatusItem(this);
    QPointer<AppDelegate> self(this);
    statusItem_->onClick = [self] {
        if (!self) return;
        if (self->recorder_ && self->recorder_->isRecording())
            self->recorder_->stop();
        else
            self->iconClicked();
    };
    statusItem_->menuProvider = [self](QMenu& menu) {
        if (self) self->statusMenu(menu);
    };
    statusItem_->rebuildMenu();
    statusItem_->show();
    // Built on a later turn, after the tray has taken the icon: the content's
    // widgets, fonts and icons take tens of milliseconds that a click would wait for.
    QTimer::singleShot(kPrepareAfterMs, this, &AppDelegate::preparePanel);

    // A file that arrives while the panel is shown has been seen.
    connect(&library_, &Library::hasNewChanged, this, [this](bool hasNew) {
        if (hasNew && panel_ && panel_->isVisible()) library_.markSeen();
    });
    // Delivered on a later turn of the event loop; the value is read then, so a
    // flag already cleared again draws no dot.
    connect(
        &library_, &Library::hasNewChanged, this,
        [this] { statusItem_->animateFill(library_.hasNew() ? 1 : 0); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { statusItem_->animateFill(library_.hasNew() ? 1 : 0); },
        Qt::QueuedConnection);

    library_.start();

    if (recorder_) {
        connect(recorder_, &Recorder::isRecordingChanged, this, &AppDelegate::recordingDisplay,
                Qt::QueuedConnection);
        connect(recorder_, &Recorder::elapsedChanged, this, &AppDelegate::recordingDisplay,
                Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &AppDelegate::recordingDisplay, Qt::QueuedConnection);
    }

    if (updater_) updater_->start();

    if (hotKey) {
        hotKey->action = [self] {
            if (self) self->toggle();
        };
        hotKey->registerKey(settings_.hotKey());
    }

    // Without a tray there would be nothing on screen at all. At login the tray may
    // come up a moment after the program: the panel waits that moment, unless it was
    // shown or hidden meanwhile; the icon appears whenever the tray does.
    if (!statusItem_->hasTray()) {
        noTrayShowPending_ = true;
        QTimer::singleShot(kNoTrayShowMs, this, [this] {
            if (noTrayShowPending_ && !statusItem_->hasTray()) show();
            noTrayShowPending_ = false;
        });
    }
}

void AppDelegate::recordingDisplay() {
    if (!recorder_ || !statusItem_) return;
    statusItem_->showRecording(recorder_->isRecording(), recorder_->elapsedText());
}

void AppDelegate::setUpdater(Updater* updater) {
    updater_ = updater;
}

bool AppDelegate::applicationShouldHandleReopen() {
    show();
    return true;
}

void AppDelegate::preparePanel() {
    if (panel_) return;
    panel_ = new BrowserPanel(d_);
    QPointer<AppDelegate> self(this);
    panel_->onEscape = [self] {
        if (self) self->hidePanel();
    };
    panel_->onDeactivated = [self] {
        if (self) self->outsideClick();
    };
    panel_->onLost = [self] {
        if (self) self->placeUnderIcon();
    };
    if (placer_) panel_->setFrameTracked(placer_->windowsKnowTheirFrame());
    if (makeContent_) panel_->setContent(makeContent_(*this));
    panel_->ensurePolished();
    if (QLayout* layout = panel_->layout()) layout->activate();
}

void AppDelegate::show() {
    qCDebug(lcPanel) << "show";
    noTrayShowPending_ = false;
    pressHidden_.invalidate();
    library_.markSeen();
    preparePanel();
    if (!placed_) {
        // The icon's place is known only now, at the click.
        if (panel_->restoreFrame())
            frame_ = panel_->geometry();
        else
            placeUnderIcon();
        placed_ = true;
    }
    // Mapped at the size asked for, not at the one the session told it last.
    if (placer_ && !placer_->windowsKnowTheirFrame() && frame_.isValid())
        panel_->setGeometry(frame_);
    panel_->show();
    if (placer_)
        placer_->place(panel_->windowHandle(),
                       placer_->windowsKnowTheirFrame() ? panel_->geometry() : frame_);
    Platform::keepOffTaskbar(panel_->windowHandle());
    panel_->raise();
    panel_->activateWindow();
    if (QWidget* content = panel_->content()) content->setFocus(Qt::PopupFocusReason);
    outsideMonitor_ = true;
    if (!pressWatch_) {
        QPointer<AppDelegate> self(this);
        pressWatch_ = Platform::watchPresses(
            [self] {
                if (self) self->outsidePress();
            },
            this);
    }
}

void AppDelegate::hidePanel() {
    hide(false);
}

void AppDelegate::hide(bool byPress) {
    // Whatever hides the panel ends the watch for presses elsewhere: left running,
    // it would take the next click on the icon for a click outside and hide the
    // panel that this click had just shown.
    outsideMonitor_ = false;
    noTrayShowPending_ = false;
    delete pressWatch_;
    if (!panel_) return;
    qCDebug(lcPanel) << "hide" << (byPress ? "by a press" : "") << "visible" << panel_->isVisible();
    if (byPress && panel_->isVisible()) pressHidden_.start();
    panel_->hide();
}

void AppDelegate::toggle() {
    if (panel_ && panel_->isVisible())
        hidePanel();
    else
        show();
}

void AppDelegate::iconClicked() {
    if (pressHidden_.isValid() && pressHidden_.nsecsElapsed() * 1e-9 < kHideGuard) {
        qCDebug(lcPanel) << "icon click held back" << pressHidden_.elapsed()
                         << "ms after a press hid the panel";
        return;
    }
    if (panel_ && panel_->isVisible())
        hide(true);
    else
        show();
}

QRect AppDelegate::iconRect() const {
    if (iconGeometry) return iconGeometry();
    return statusItem_ ? statusItem_->geometry() : QRect();
}

void AppDelegate::outsideClick() {
    // A drag out of the panel, and the drop into another window, are no outside click.
    if (!outsideMonitor_ || FileDrag::isDragging()) return;
    const QRect icon = iconRect();
    const QPoint pointer = QCursor::pos();
    if (icon.isValid() &&
        icon.adjusted(-kIconSlop, -kIconSlop, kIconSlop, kIconSlop).contains(pointer))
        return;
    qCDebug(lcPanel) << "outside click at" << pointer << "icon" << icon;
    hide(true);
}

void AppDelegate::outsidePress() {
    // A press on one of our own windows (the panel, its menus) is no click elsewhere.
    if (QApplication::widgetAt(QCursor::pos())) return;
    outsideClick();
}

void AppDelegate::placeUnderIcon() {
    if (!panel_) return;
    // Trays that speak StatusNotifierItem never tell where the icon is: the tray's
    // side of the screen, where the session tells it, or else the pointer, which has
    // just clicked it, stands in.
    QRect icon = iconRect();
    if (!icon.isValid() && placer_) icon = placer_->trayArea();
    if (!icon.isValid()) icon = QRect(QCursor::pos(), QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    int w = panel_->width();
    int h = panel_->height();
    QRect v;
    if (screen) {
        v = screen->availableGeometry();
        // A screen smaller than the panel: shrink it to fit, never below its minimum.
        w = std::max(panel_->minimumWidth(), std::min(w, v.width() - 2 * kMargin));
        h = std::max(panel_->minimumHeight(), std::min(h, v.height() - 2 * kMargin));
    }
    int x = int(std::lround(icon.x() + icon.width() / 2.0 - w / 2.0));
    int y = icon.bottom() + 1 + kGap;
    if (screen) {
        x = std::max(x, v.left() + kMargin);
        x = std::min(x, v.right() + 1 - w - kMargin);
        if (y + h > v.bottom() + 1 - kMargin) {
            // A tray at the bottom of the screen: hang the panel above the icon instead;
            // where neither side has room, shorten it to what lies below the icon.
            if (icon.top() - kGap - h >= v.top() + kMargin)
                y = icon.top() - kGap - h;
            else
                h = std::max(panel_->minimumHeight(), v.bottom() + 1 - kMargin - y);
        }
        y = std::max(v.top() + kMargin, std::min(y, v.bottom() + 1 - kMargin - h));
    }
    panel_->setGeometry(x, y, w, h);
    frame_ = panel_->geometry();
}

void AppDelegate::openSettings() {
    hidePanel();
    if (!settingsWindow_)
        settingsWindow_ = new SettingsWindow(makeSettings ? makeSettings() : nullptr);
    settingsWindow_->bringToFront();
}

void AppDelegate::resetPanel() {
    preparePanel();
    panel_->resize(BrowserPanel::kWidth, BrowserPanel::kHeight);
    placeUnderIcon();
    placed_ = true;  // not the stored frame: that is what is being reset
    show();
}

void AppDelegate::statusMenu(QMenu& menu) {
    QPointer<AppDelegate> self(this);
    const auto addOpen = [&menu, self] {
        ClosureMenuItem::add(menu, QStringLiteral("열기"), [self] {
            if (self) self->show();
        });
    };
    // Where a click opens this menu instead of the panel, the panel is its first item.
    const bool openFirst = statusItem_ && statusItem_->menuOpensOnClick();
    if (openFirst) {
        addOpen();
        menu.addSeparator();
    }
    if (recorder_) {
        QPointer<Recorder> rec = recorder_;
        if (rec->isRecording()) {
            ClosureMenuItem::add(menu, QStringLiteral("기록 중단"), [rec] {
                if (rec) rec->stop();
            });
        } else {
            ClosureMenuItem::add(menu, QStringLiteral("화면 기록"), [self, rec] {
                if (self) self->hidePanel();
                if (rec) rec->startFull();
            });
            ClosureMenuItem::add(menu, QStringLiteral("영역 골라 기록"), [self, rec] {
                if (self) self->hidePanel();
                if (rec) rec->startArea();
            });
        }
        menu.addSeparator();
    }
    if (!openFirst) addOpen();
    ClosureMenuItem::add(menu, QStringLiteral("설정…"), [self] {
        if (self) self->openSettings();
    });
    ClosureMenuItem::add(menu, QStringLiteral("폴더 열기"), [self] {
        if (self) QDesktopServices::openUrl(QUrl::fromLocalFile(self->settings_.folder()));
    });
    ClosureMenuItem::add(menu, QStringLiteral("창 위치 처음으로"), [self] {
        if (self) self->resetPanel();
    });
    menu.addSeparator();
    if (QPointer<Updater> updater = updater_)
        ClosureMenuItem::add(
            menu, QStringLiteral("업데이트 확인 (버전 ") + updater->version() + u')', [updater] {
                if (updater) updater->check(true);
            });
    ClosureMenuItem::add(menu, QStringLiteral("종료"), [] { QCoreApplication::quit(); });
}

SettingsWindow* AppDelegate::settingsWindow() const {
    return settingsWindow_;
}
