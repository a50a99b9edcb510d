/*
 * Builds a cell's context menu of four file actions on a list of URLs; when there are two or more
 * files, the labels carry a count suffix.
 */
#include "ui/files/context_menu.h"

#include <QMenu>
#include <QPointer>

#include "platform/platform.h"
#include "ui/files/file_actions.h"
#include "ui/tray/closure_menu_item.h"

QString FileDrag::countLabel(qsizetype n) {
    if (n < 2) return {};
    return QStringLiteral(" (%1장)").arg(n);
}

QMenu* FileDrag::menu(const QList<QUrl>& urls, FileActions& actions, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const qsizetype n = urls.size();
    const QString count = countLabel(n);
    // Items hold a guarded pointer, so an item chosen after the FileActions object is destroyed
    // does nothing.
    QPointer<FileActions> act(&actions);
    ClosureMenuItem::add(*menu, QStringLiteral("열기") + count, [act, urls] {
        if (act) act->open(urls);
    });
    ClosureMenuItem::add(*menu, Platform::revealTitle(), [act, urls] {
        if (act) act->reveal(urls);
    });
    ClosureMenuItem::add(
        *menu, n < 2 ? QStringLiteral("이미지 복사") : QStringLiteral("파일 복사") + count,
        [act, urls] {
            if (act) act->copy(urls);
        });
    menu->addSeparator();
    ClosureMenuItem::add(*menu, QStringLiteral("휴지통으로 이동") + count, [act, urls] {
        if (act) act->trash(urls);
    });
    return menu;
}
