/*
 * Supplies the address compiled into the program and hands addresses to the desktop.
 */
#include "platform/Homepage.h"

#include <QDesktopServices>
#include <QUrl>

QString HomepageAddress() {
    return QStringLiteral(TALVORO_HOMEPAGE);
}

void OpenHomepage(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}
