#pragma once

#include <QString>

// What a user is told when the file they named is not there, whatever was to read it.
inline QString NoSuchFileText(const QString& path) {
    return QStringLiteral("%1: no such file").arg(path);
}
