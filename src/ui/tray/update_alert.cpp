/*
 * Shows the message in an Ok-only box, raising and activating it before exec blocks until it is
 * dismissed.
 */
#include "ui/tray/update_alert.h"

#include <QMessageBox>

void showUpdateAlert(const QString& message) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("zivozorid"));
    box.setText(message);
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}
