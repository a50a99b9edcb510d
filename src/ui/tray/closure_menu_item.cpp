/*
 * Wraps a closure in a menu action: triggered is connected to fire, which runs the closure, and
 * add parents each item to its menu, which deletes it.
 */
#include "ui/tray/closure_menu_item.h"

#include <QMenu>

ClosureMenuItem::ClosureMenuItem(const QString& title, std::function<void()> action,
                                 QObject* parent)
    : QAction(title, parent), run_(std::move(action)) {
    setShortcut(QKeySequence());
    setShortcutContext(Qt::WidgetShortcut);
    connect(this, &QAction::triggered, this, &ClosureMenuItem::fire);
}

ClosureMenuItem* ClosureMenuItem::add(QMenu& menu, const QString& title,
                                      std::function<void()> action) {
    auto* item = new ClosureMenuItem(title, std::move(action), &menu);
    menu.addAction(item);
    return item;
}

void ClosureMenuItem::fire() {
    // An empty closure does nothing.
    if (run_) run_();
}
