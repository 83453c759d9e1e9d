#pragma once

#include <QLocale>
#include <QString>

// A number of messages as the user's locale writes it.
inline QString CountText(qint64 number) {
    return QLocale::system().toString(number);
}
