#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

// The whole content of a file, or "<missing>" when it cannot be read: a missing file never passes for an empty one.
inline QByteArray FileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// The same as bytes in a std::string, for byte-exact comparisons with string literals.
inline std::string FileBytes(const QString& path) {
    return FileContent(path).toStdString();
}

// Bytes shown as hex pairs, so a failed comparison shows where the files differ.
inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}
