#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// Writes a tar (gzipped when the name ends in .gz or .tgz) of the given members, in order: how a chat export is
// packed, for the samples and the tests.
struct TarMember {
    TarMember(const QString& name, const QByteArray& bytes = QByteArray()) : name(name), bytes(bytes) {}

    QString name;
    QByteArray bytes;
    // With fill, the member is size bytes that fill writes piece by piece instead (a large one is never held whole).
    qint64 size = 0;
    std::function<void(char* data, qint64 offset, qint64 length)> fill;
};

// False, with why in *error, when the file could not be written.
bool WriteTar(const QString& path, const std::vector<TarMember>& members, QString* error = nullptr);
