// How the browser hands its files out: the grid's double click, drag and
// context menu, and the keys of a file grid.
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include "core/library/selection.h"
#include "ui/files/context_menu.h"
#include "ui/files/file_actions.h"
#include "ui/files/file_drag.h"
#include "ui/grid/shot_grid.h"
#include "ui/grid/shot_list_model.h"
#include "ui/panel/browser_view.h"
#include "ui/panel/preview_window.h"
#include "ui/panel/undo_notice.h"

void BrowserView::wireFileActions() {
    connect(grid_, &ShotGrid::activated, actions_,
            [this](const QUrl& url) { actions_->open({url}); });
    connect(grid_, &ShotGrid::dragRequested, this,
            [this](const QList<QUrl>& urls) { FileDrag::begin(urls, grid_->viewport()); });
    connect(grid_, &ShotGrid::contextMenuRequested, this,
            [this](const QList<QUrl>& urls, const QPoint& where) {
                QMenu* menu = FileDrag::menu(urls, *actions_, this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(where);
            });

    auto key = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, grid_);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Return), [this] { actions_->open(grid_->selectedInOrder()); });
    key(QKeySequence(Qt::Key_Enter), [this] { actions_->open(grid_->selectedInOrder()); });
    key(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { actions_->copy(grid_->selectedInOrder()); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        [this] { actions_->copyPaths(grid_->selectedInOrder()); });
    key(QKeySequence(Qt::Key_Delete), [this] { actions_->trash(grid_->selectedInOrder()); });
    // Wherever the focus is in the panel: trashing the last files hides the grid
    // that had it. The search field keeps the key while it holds text (undoKey).
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, this, &BrowserView::undoTrash);
    connect(actions_, &FileActions::trashed, notice_, &UndoNotice::announce);
    connect(actions_, &FileActions::acted, notice_, &UndoNotice::dismiss);
    connect(notice_, &UndoNotice::undoRequested, this, [this] {
        // The button goes away with the notice; the keyboard goes on from the files.
        if (gridShown_)
            grid_->setFocus(Qt::OtherFocusReason);
        else
            search_->setFocus(Qt::OtherFocusReason);
        undoTrash();
    });
    key(QKeySequence(Qt::Key_Space), [this] { togglePreview(); });
    // The preview follows the keyboard's cell through the grid.
    connect(grid_, &ShotGrid::cursorMoved, this, [this](const QUrl& url) {
        if (preview_ && preview_->isVisible()) preview_->showFile(url);
    });
}

void BrowserView::undoTrash() {
    actions_->undoTrash();
}

bool BrowserView::undoKey(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) return false;
    // Typed text keeps its own undo; in an empty field the key is the trash's.
    if (!search_->text().isEmpty() || !actions_->canUndo()) return false;
    if (event->type() == QEvent::KeyPress) undoTrash();
    event->accept();
    return true;
}

void BrowserView::togglePreview() {
    if (preview_ && preview_->isVisible()) {
        closePreview();
        return;
    }
    const QList<QUrl> selected = grid_->selectedInOrder();
    if (selected.isEmpty()) return;
    if (!preview_) preview_ = new PreviewWindow(this);
    preview_->showFile(selected.contains(grid_->cursor()) ? grid_->cursor() : selected.first());
}

bool BrowserView::previewKey(QEvent* event) {
    if (!preview_ || !preview_->isVisible()) return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    // Escape closes the preview first, and only then the panel.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        closePreview();
    return true;
}

void BrowserView::closePreview() {
    preview_->hide();
    // Platforms that gave the preview the activation after all hand it back.
    if (isVisible() && !window()->isActiveWindow()) window()->activateWindow();
}

void BrowserView::enterGrid() {
    grid_->enter();
}
