#pragma once

#include <QAction>
#include <functional>

class QMenu;

// A menu item that runs the closure it owns when chosen. Every menu of the
// program is built from these; none carries a key equivalent. Whatever the
// closure captures lives as long as the item.
class ClosureMenuItem : public QAction {
    Q_OBJECT
  public:
    ClosureMenuItem(const QString& title, std::function<void()> action, QObject* parent = nullptr);

    // Appends an item to `menu`, which owns it.
    static ClosureMenuItem* add(QMenu& menu, const QString& title, std::function<void()> action);

    void fire();

  private:
    std::function<void()> run_;
};
