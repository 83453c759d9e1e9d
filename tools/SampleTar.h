#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Writes a tar (gzipped when the name ends in .gz or .tgz) of the given members, in order: how a chat export is
// packed, for the samples and the tests.
struct TarMember {
    QString name;
    QByteArray bytes;
};

// False, with why in *error, when the file could not be written.
bool WriteTar(const QString& path, const std::vector<TarMember>& members, QString* error = nullptr);
